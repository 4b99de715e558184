// Makes, with Jackcess, an issue table grown past the first reach of the database's page
// map (about 2 MB), then thinned out by Jackcess's own deletes and edits: the page map's
// start moves forward, emptied index pages stay in their index's map, node pages name their
// last child in an entry, and some sibling links are left 0.
// usage: java -cp CP GrowMaker.java FILE ROWS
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

import java.io.File;
import java.util.ArrayList;
import java.util.List;

public class GrowMaker {
  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.err.println("usage: GrowMaker FILE ROWS");
      System.exit(2);
    }
    int rows = Integer.parseInt(args[1]);
    try (Database db = new DatabaseBuilder(new File(args[0]))
             .setFileFormat(Database.FileFormat.V2000).setAutoSync(false).create()) {
      Table t = new TableBuilder("tbldata")
          .addColumn(new ColumnBuilder("id", DataType.LONG).setAutoNumber(true))
          .addColumn(new ColumnBuilder("progad", DataType.TEXT).setLengthInUnits(255))
          .addColumn(new ColumnBuilder("aciklama", DataType.TEXT).setLengthInUnits(255))
          .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("id").setPrimaryKey())
          .addIndex(new IndexBuilder("progad").addColumns("progad"))
          .toTable(db);
      List<Object[]> batch = new ArrayList<>();
      // Long keys in a scattered order make a tree of several levels.
      for (int i = 0; i < rows; i++)
        batch.add(new Object[] {null,
            String.format("Program %06d uzun bir adla dolu bir anahtar xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                (i * 7919L) % rows),
            "Açıklama " + i});
      t.addRows(batch);
      // Keep the first hundredth less every fifth row; rename every seventh.
      Cursor c = CursorBuilder.createCursor(t);
      while (c.moveToNextRow()) {
        Row r = c.getCurrentRow();
        int id = (Integer) r.get("id");
        if (id > rows / 100 || id % 5 == 0) {
          c.deleteCurrentRow();
        } else if (id % 7 == 0) {
          r.put("progad", "Z " + r.get("progad"));
          c.updateCurrentRowFromMap(r);
        }
      }
    }
  }
}
