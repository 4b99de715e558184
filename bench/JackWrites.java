// The staff's writes done by Jackcess, the same work as staff_writes.cpp, timed inside the JVM.
// Run: java -cp JACKCESS_CLASSPATH bench/JackWrites.java WORK FILE N
//   shape FILE N    an issue database in Access's shape: tbldata with an AutoNumber primary
//                   key ID, progad (text 255, indexed) and aciklama (text 255), N records
//   import FILE N   a new issue database (tbldata: progad, aciklama) and N records appended
//   add FILE N      N records added one row at a time
//   delete FILE N   every 20th record deleted, N in all, one row at a time
// Jackcess does not force its writes to the disk here (auto-sync off), as our --no-sync run.
// Prints "<work> <N> <seconds>".
import com.healthmarketscience.jackcess.*;
import java.io.File;
import java.util.ArrayList;
import java.util.List;

public class JackWrites {
    static String name(String head, long i) { return head + " " + i; }
    static String description(long i) { return "A\u00e7\u0131klama " + i + ": bir program ve ne yapt\u0131\u011f\u0131"; }

    static Database create(File f) throws Exception {
        return new DatabaseBuilder(f).setFileFormat(Database.FileFormat.V2000).setAutoSync(false).create();
    }

    static Database open(File f) throws Exception {
        return new DatabaseBuilder(f).setAutoSync(false).open();
    }

    public static void main(String[] args) throws Exception {
        String work = args[0];
        File file = new File(args[1]);
        long n = Long.parseLong(args[2]);
        long start = System.nanoTime();
        switch (work) {
            case "shape": {
                try (Database db = create(file)) {
                    Table t = new TableBuilder("tbldata")
                        .addColumn(new ColumnBuilder("ID", DataType.LONG).setAutoNumber(true))
                        .addColumn(new ColumnBuilder("progad", DataType.TEXT).setLength(510))
                        .addColumn(new ColumnBuilder("aciklama", DataType.TEXT).setLength(510))
                        .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("ID").setPrimaryKey())
                        .addIndex(new IndexBuilder("progad").addColumns("progad"))
                        .toTable(db);
                    List<Object[]> rows = new ArrayList<>();
                    for (long i = 0; i < n; ++i) rows.add(new Object[] {null, name("Program", i), description(i)});
                    t.addRows(rows);
                }
                break;
            }
            case "import": {
                try (Database db = create(file)) {
                    Table t = new TableBuilder("tbldata")
                        .addColumn(new ColumnBuilder("progad", DataType.TEXT).setLength(510))
                        .addColumn(new ColumnBuilder("aciklama", DataType.TEXT).setLength(510))
                        .toTable(db);
                    List<Object[]> rows = new ArrayList<>();
                    for (long i = 0; i < n; ++i) rows.add(new Object[] {name("Program", i), description(i)});
                    t.addRows(rows);
                }
                break;
            }
            case "add": {
                try (Database db = open(file)) {
                    Table t = db.getTable("tbldata");
                    boolean withId = t.getColumns().stream().anyMatch(c -> c.getName().equals("ID"));
                    for (long i = 0; i < n; ++i) {
                        if (withId)
                            t.addRow(null, name("Yeni", i), description(i));
                        else
                            t.addRow(name("Yeni", i), description(i));
                    }
                }
                break;
            }
            case "delete": {
                try (Database db = open(file)) {
                    Cursor c = CursorBuilder.createCursor(db.getTable("tbldata"));
                    long row = 0, deleted = 0;
                    while (deleted < n && c.moveToNextRow()) {
                        if (row++ % 20 == 0) {
                            c.deleteCurrentRow();
                            ++deleted;
                        }
                    }
                    if (deleted < n) throw new IllegalStateException("the table has too few records to delete");
                }
                break;
            }
            default:
                throw new IllegalArgumentException("unknown work " + work);
        }
        System.out.printf("%s %d %.3f%n", work, n, (System.nanoTime() - start) / 1e9);
    }
}
