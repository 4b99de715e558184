// Indexed tables in Access's shapes, made, changed and compared by Jackcess for the key
// campaign (keycampaign_test.cpp):
//   java -cp JACKCESS-CLASS-PATH JackShapes.java create FILE
//   java -cp JACKCESS-CLASS-PATH JackShapes.java write FILE SEED CHANGES
//   java -cp JACKCESS-CLASS-PATH JackShapes.java compare FILE
//   java -cp JACKCESS-CLASS-PATH JackShapes.java issue FILE legacy|general
//   java -cp JACKCESS-CLASS-PATH JackShapes.java moved FILE
// create: an Access 2000 file with tables "legacy" (text sorted by the General order of
// Access 2000-2007, LCID 1033 version 0) and "general" (Access 2010's General, version 1),
// each with an AutoNumber primary key, a text index, a unique ignore-nulls text index and
// two two-column indexes (text, Long), one with the text descending.
// write: CHANGES random adds, changes and deletes in each table, by Jackcess.
// issue: an issue database whose tbldata (progad, aciklama, both Text(255)) has an index on
// progad under the named General order and three rows.
// moved: a table "moved" (id, name Text(255)) of 60 short rows, 40 of them grown so that they
// move, 20 of those grown again and 10 deleted, and 5 never moved deleted; prints the number of
// rows left.
// compare: for every index of every table, the entries stored in the file against the
// entries Jackcess computes from the rows; one line per index, exit 1 on any difference.
import com.healthmarketscience.jackcess.Column;
import com.healthmarketscience.jackcess.ColumnBuilder;
import com.healthmarketscience.jackcess.Cursor;
import com.healthmarketscience.jackcess.CursorBuilder;
import com.healthmarketscience.jackcess.DataType;
import com.healthmarketscience.jackcess.Database;
import com.healthmarketscience.jackcess.DatabaseBuilder;
import com.healthmarketscience.jackcess.IndexBuilder;
import com.healthmarketscience.jackcess.Row;
import com.healthmarketscience.jackcess.Table;
import com.healthmarketscience.jackcess.TableBuilder;
import com.healthmarketscience.jackcess.impl.ColumnImpl;
import com.healthmarketscience.jackcess.impl.IndexData;
import com.healthmarketscience.jackcess.impl.IndexImpl;
import com.healthmarketscience.jackcess.impl.RowIdImpl;
import com.healthmarketscience.jackcess.impl.TableImpl;
import java.io.File;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Random;

public class JackShapes {
    static final String[] TABLES = {"legacy", "general"};

    public static void main(String[] args) throws Exception {
        java.util.logging.Logger.getLogger("").setLevel(java.util.logging.Level.OFF);
        File file = new File(args[1]);
        switch (args[0]) {
            case "create": create(file); break;
            case "write": write(file, Long.parseLong(args[2]), Integer.parseInt(args[3])); break;
            case "compare": System.exit(compare(file) ? 0 : 1); break;
            case "issue": issue(file, args[2]); break;
            case "moved": moved(file); break;
            default: throw new IllegalArgumentException(args[0]);
        }
    }

    static void create(File file) throws Exception {
        try (Database db = DatabaseBuilder.create(Database.FileFormat.V2000, file)) {
            for (String name : TABLES) {
                ColumnImpl.SortOrder order = name.equals("legacy")
                                                 ? ColumnImpl.GENERAL_LEGACY_SORT_ORDER
                                                 : ColumnImpl.GENERAL_SORT_ORDER;
                ColumnBuilder text = new ColumnBuilder("name", DataType.TEXT).setLengthInUnits(255);
                text.setTextSortOrder(order);
                ColumnBuilder code = new ColumnBuilder("code", DataType.TEXT).setLengthInUnits(40);
                code.setTextSortOrder(order);
                new TableBuilder(name)
                    .addColumn(new ColumnBuilder("id", DataType.LONG).setAutoNumber(true))
                    .addColumn(text)
                    .addColumn(code)
                    .addColumn(new ColumnBuilder("n", DataType.LONG))
                    .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("id")
                                  .setPrimaryKey())
                    .addIndex(new IndexBuilder("byname").addColumns("name"))
                    .addIndex(new IndexBuilder("bycode").addColumns("code").setUnique()
                                  .setIgnoreNulls())
                    .addIndex(new IndexBuilder("bynamen").addColumns("name", "n"))
                    .addIndex(new IndexBuilder("bynamedesc").addColumns(false, "name")
                                  .addColumns("n"))
                    .toTable(db);
            }
        }
    }

    static void moved(File file) throws Exception {
        try (Database db = DatabaseBuilder.create(Database.FileFormat.V2000, file)) {
            Table t = new TableBuilder("moved")
                          .addColumn(new ColumnBuilder("id", DataType.LONG))
                          .addColumn(new ColumnBuilder("name", DataType.TEXT).setLengthInUnits(255))
                          .toTable(db);
            for (int i = 0; i < 60; ++i) t.addRow(i, "r" + i);
            List<Row> rows = new ArrayList<>();
            for (Row row : t) rows.add(row);
            for (int i = 0; i < 40; ++i) {
                rows.get(i).put("name", "grown ".repeat(20) + i);
                t.updateRow(rows.get(i));
            }
            for (int i = 0; i < 20; ++i) {
                rows.get(i).put("name", "grown again ".repeat(20) + i);
                t.updateRow(rows.get(i));
            }
            for (int i = 10; i < 20; ++i) t.deleteRow(rows.get(i));
            for (int i = 50; i < 55; ++i) t.deleteRow(rows.get(i));
            System.out.println(t.getRowCount());
        }
    }

    static void issue(File file, String order) throws Exception {
        try (Database db = DatabaseBuilder.create(Database.FileFormat.V2000, file)) {
            ColumnBuilder progad = new ColumnBuilder("progad", DataType.TEXT).setLengthInUnits(255);
            progad.setTextSortOrder(order.equals("legacy") ? ColumnImpl.GENERAL_LEGACY_SORT_ORDER
                                                           : ColumnImpl.GENERAL_SORT_ORDER);
            Table t = new TableBuilder("tbldata")
                          .addColumn(progad)
                          .addColumn(new ColumnBuilder("aciklama", DataType.TEXT)
                                         .setLengthInUnits(255))
                          .addIndex(new IndexBuilder("progad").addColumns("progad"))
                          .toTable(db);
            t.addRow("Winamp", "Müzik çalar");
            t.addRow("Çizim Atölyesi", "Resim");
            t.addRow("İnternet Gezgini", "Tarayıcı");
        }
    }

    // Texts of every kind the keys must handle, each made unique by its number.
    static String text(Random r, int number, int max) {
        String[] pieces = {"a", "Z", "ç", "Ğ", "ı", "İ", "ö", "ş", "ü", "é", "ñ", "ß", "æ", "Ø",
                           "'", "-", " ", "€", "Ω", "ж", "漢", "가", "ぁ", "が", "カ", "\u0301",
                           "\u0308", "\t", "\u00A0", "\uD83D\uDE00", "0", "9", "&", "_"};
        StringBuilder s = new StringBuilder();
        int n = r.nextInt(8) == 0 ? 150 + r.nextInt(90) : r.nextInt(12);
        for (int i = 0; i < n; ++i) s.append(pieces[r.nextInt(pieces.length)]);
        String out = s + " " + number;
        return out.length() > max ? out.substring(out.length() - max) : out;
    }

    static void write(File file, long seed, int changes) throws Exception {
        Random r = new Random(seed);
        try (Database db = new DatabaseBuilder(file).setAutoSync(false).open()) {
            for (String name : TABLES) {
                Table t = db.getTable(name);
                for (int i = 0; i < changes; ++i) {
                    int number = 1000000 + r.nextInt(1000000000);
                    List<Row> rows = new ArrayList<>();
                    for (Row row : t) rows.add(row);
                    int what = rows.isEmpty() ? 0 : r.nextInt(10) < 5 ? 0 : r.nextInt(5) < 3 ? 1 : 2;
                    String code = r.nextInt(3) == 0 ? null : "j" + number;
                    if (what == 0) {
                        t.addRow(null, text(r, number, 255), code, r.nextInt(5));
                    } else if (what == 1) {
                        Row row = rows.get(r.nextInt(rows.size()));
                        row.put("name", text(r, number, 255));
                        row.put("code", code);
                        row.put("n", 100 + r.nextInt(5));
                        t.updateRow(row);
                    } else {
                        t.deleteRow(rows.get(r.nextInt(rows.size())));
                    }
                }
            }
        }
    }

    static boolean compare(File file) throws Exception {
        Method createEntryBytes = IndexData.class.getDeclaredMethod("createEntryBytes",
                                                                    Object[].class);
        createEntryBytes.setAccessible(true);
        Method entryBytes = IndexData.Entry.class.getDeclaredMethod("getEntryBytes");
        entryBytes.setAccessible(true);
        boolean same = true;
        try (Database db = new DatabaseBuilder(file).setReadOnly(true).open()) {
            for (String name : db.getTableNames()) {
                TableImpl t = (TableImpl) db.getTable(name);
                List<Object[]> rows = new ArrayList<>();
                List<RowIdImpl> ids = new ArrayList<>();
                Cursor c = CursorBuilder.createCursor(t);
                for (Row row : c) {
                    Object[] values = new Object[t.getColumnCount()];
                    for (Column col : t.getColumns())
                        values[((ColumnImpl) col).getColumnIndex()] = row.get(col.getName());
                    rows.add(values);
                    ids.add((RowIdImpl) row.getId());
                }
                for (IndexImpl index : t.getIndexes()) {
                    IndexData data = index.getIndexData();
                    List<String> stored = new ArrayList<>();
                    IndexData.EntryCursor ec = data.cursor();
                    for (IndexData.Entry e = ec.getNextEntry(); e.isValid(); e = ec.getNextEntry())
                        stored.add(hex((byte[]) entryBytes.invoke(e)) + " " + e.getRowId());
                    List<String> wanted = new ArrayList<>();
                    for (int i = 0; i < rows.size(); ++i) {
                        boolean allNull = true;
                        for (IndexData.ColumnDescriptor col : data.getColumns())
                            if (rows.get(i)[col.getColumnIndex()] != null) allNull = false;
                        if (allNull && index.shouldIgnoreNulls()) continue;
                        byte[] key = (byte[]) createEntryBytes.invoke(data, (Object) rows.get(i));
                        if (key != null) wanted.add(hex(key) + " " + ids.get(i));
                    }
                    List<String> sorted = new ArrayList<>(stored);
                    Collections.sort(sorted);
                    Collections.sort(wanted);
                    boolean ok = sorted.equals(wanted) && sorted.equals(stored);
                    System.out.println((ok ? "same " : "DIFFERENT ") + name + " " +
                                       index.getName() + " " + stored.size() + " entries");
                    if (!ok) {
                        same = false;
                        for (String s : wanted)
                            if (!stored.contains(s)) System.out.println("  missing " + s);
                        for (String s : stored)
                            if (!wanted.contains(s)) System.out.println("  extra " + s);
                        if (!sorted.equals(stored)) System.out.println("  out of order");
                    }
                }
            }
        }
        return same;
    }

    static String hex(byte[] bytes) {
        StringBuilder s = new StringBuilder();
        for (byte b : bytes) s.append(String.format("%02X", b));
        return s.toString();
    }
}
