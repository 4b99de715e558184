// Makes the test files for Jet's rules on values and relationships with Jackcess, in the
// shapes Access writes: column properties (Default Value, Required), a Long primary key
// that is no AutoNumber, an index flagged Required, a GUID AutoNumber, and relationships
// with and without enforced referential integrity.
// usage: java -cp CP RulesMaker.java rules FILE | issue FILE | orphans FILE
import com.healthmarketscience.jackcess.ColumnBuilder;
import com.healthmarketscience.jackcess.DataType;
import com.healthmarketscience.jackcess.Database;
import com.healthmarketscience.jackcess.DatabaseBuilder;
import com.healthmarketscience.jackcess.IndexBuilder;
import com.healthmarketscience.jackcess.PropertyMap;
import com.healthmarketscience.jackcess.RelationshipBuilder;
import com.healthmarketscience.jackcess.Table;
import com.healthmarketscience.jackcess.TableBuilder;

import java.io.File;

public class RulesMaker {
  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.err.println("usage: RulesMaker rules FILE | issue FILE | orphans FILE");
      System.exit(2);
    }
    File f = new File(args[1]);
    try (Database db = new DatabaseBuilder(f).setFileFormat(Database.FileFormat.V2000).create()) {
      if (args[0].equals("rules")) rules(db);
      else if (args[0].equals("issue")) issue(db);
      else if (args[0].equals("orphans")) orphans(db);
      else System.exit(2);
    }
  }

  static ColumnBuilder withDefault(ColumnBuilder c, String expression) {
    return c.putProperty(PropertyMap.DEFAULT_VALUE_PROP, expression);
  }

  static void rules(Database db) throws Exception {
    new TableBuilder("kurallar")
        .addColumn(new ColumnBuilder("no", DataType.LONG))
        .addColumn(withDefault(new ColumnBuilder("adet", DataType.LONG), "7"))
        .addColumn(withDefault(new ColumnBuilder("ad", DataType.TEXT).setLengthInUnits(50), "\"abc\""))
        .addColumn(withDefault(new ColumnBuilder("evet", DataType.BOOLEAN), "Yes"))
        .addColumn(withDefault(new ColumnBuilder("oran", DataType.DOUBLE), "-2.5"))
        .addColumn(withDefault(new ColumnBuilder("tutar", DataType.MONEY), "=12.25"))
        .addColumn(withDefault(new ColumnBuilder("tarih", DataType.SHORT_DATE_TIME), "=Date()"))
        .addColumn(withDefault(new ColumnBuilder("zaman", DataType.SHORT_DATE_TIME), "Now()"))
        .addColumn(new ColumnBuilder("zorunlu", DataType.TEXT).setLengthInUnits(50)
            .putProperty(PropertyMap.REQUIRED_PROP, true))
        .addColumn(new ColumnBuilder("kod", DataType.GUID).setAutoNumber(true))
        .addColumn(new ColumnBuilder("etiket", DataType.TEXT).setLengthInUnits(50))
        .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("no").setPrimaryKey())
        .addIndex(new IndexBuilder("etiketi").addColumns("etiket").setRequired())
        .toTable(db);
    new TableBuilder("hesap")
        .addColumn(new ColumnBuilder("x", DataType.LONG))
        .addColumn(withDefault(new ColumnBuilder("y", DataType.LONG), "=[x]*2"))
        .toTable(db);

    // One parent, three children: cascading updates and deletes, enforced without
    // cascades, and a relationship that only documents the join.
    Table dergi = new TableBuilder("dergi")
        .addColumn(new ColumnBuilder("no", DataType.LONG))
        .addColumn(new ColumnBuilder("ad", DataType.TEXT).setLengthInUnits(50))
        .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("no").setPrimaryKey())
        .toTable(db);
    Table yazi = child(db, "yazi");
    Table resim = child(db, "resim");
    Table not = child(db, "notlar");
    new RelationshipBuilder(dergi, yazi).addColumns("no", "dergi").setReferentialIntegrity()
        .setCascadeUpdates().setCascadeDeletes().toRelationship(db);
    new RelationshipBuilder(dergi, resim).addColumns("no", "dergi").setReferentialIntegrity()
        .toRelationship(db);
    new RelationshipBuilder(dergi, not).addColumns("no", "dergi").toRelationship(db);
    Table kapak = child(db, "kapak");
    new RelationshipBuilder(dergi, kapak).addColumns("no", "dergi").setReferentialIntegrity()
        .setCascadeUpdates().setCascadeNullOnDelete().toRelationship(db);
    // A table that refers to itself: a person's manager, whose delete takes the people
    // under them along.
    Table kisi = new TableBuilder("kisi")
        .addColumn(new ColumnBuilder("no", DataType.LONG))
        .addColumn(new ColumnBuilder("yonetici", DataType.LONG))
        .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("no").setPrimaryKey())
        .toTable(db);
    new RelationshipBuilder(kisi, kisi).addColumns("no", "yonetici").setReferentialIntegrity()
        .setCascadeDeletes().setName("kisiyonetici").toRelationship(db);
    // (Jackcess keeps no relationship of a table to itself: the rows go in unchecked.)
    db.setEnforceForeignKeys(false);
    kisi.addRow(1, null);
    kisi.addRow(2, 1);
    kisi.addRow(3, 2);
    kisi.addRow(4, null);
    kisi.addRow(5, 4);
    db.setEnforceForeignKeys(true);
    for (int i = 1; i <= 3; ++i) dergi.addRow(i, "dergi " + i);
    yazi.addRow(null, 1, "yazı 1a");
    yazi.addRow(null, 1, "yazı 1b");
    yazi.addRow(null, 2, "yazı 2");
    resim.addRow(null, 2, "resim 2");
    not.addRow(null, 3, "not 3");
    not.addRow(null, 9, "not 9");
    kapak.addRow(null, 1, "kapak 1");
  }

  // The rules' shape, and then rows that refer to no parent, written as a program that does
  // not keep relationships would write them: two through an enforced relationship, one
  // through a relationship that only documents the join.
  static void orphans(Database db) throws Exception {
    rules(db);
    db.setEnforceForeignKeys(false);
    db.getTable("yazi").addRow(null, 42, "yetim 1");
    db.getTable("yazi").addRow(null, 43, "yetim 2");
    db.getTable("notlar").addRow(null, 44, "belge");
  }

  static Table child(Database db, String name) throws Exception {
    return new TableBuilder(name)
        .addColumn(new ColumnBuilder("no", DataType.LONG).setAutoNumber(true))
        .addColumn(new ColumnBuilder("dergi", DataType.LONG))
        .addColumn(new ColumnBuilder("baslik", DataType.TEXT).setLengthInUnits(50))
        .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("no").setPrimaryKey())
        .toTable(db);
  }

  // An issue database whose program table is the parent of two enforced relationships by
  // name, and whose further columns have defaults.
  static void issue(Database db) throws Exception {
    Table data = new TableBuilder("tbldata")
        .addColumn(new ColumnBuilder("progad", DataType.TEXT).setLengthInUnits(255))
        .addColumn(new ColumnBuilder("aciklama", DataType.TEXT).setLengthInUnits(255))
        .addColumn(withDefault(new ColumnBuilder("adet", DataType.LONG), "7"))
        .addColumn(withDefault(new ColumnBuilder("eklendi", DataType.SHORT_DATE_TIME), "=Now()"))
        .addColumn(new ColumnBuilder("kod", DataType.GUID).setAutoNumber(true))
        .addIndex(new IndexBuilder(IndexBuilder.PRIMARY_KEY_NAME).addColumns("progad").setPrimaryKey())
        .toTable(db);
    Table versions = new TableBuilder("surumler")
        .addColumn(new ColumnBuilder("no", DataType.LONG).setAutoNumber(true))
        .addColumn(new ColumnBuilder("progad", DataType.TEXT).setLengthInUnits(255))
        .addColumn(new ColumnBuilder("surum", DataType.TEXT).setLengthInUnits(50))
        .toTable(db);
    Table notes = new TableBuilder("yorumlar")
        .addColumn(new ColumnBuilder("no", DataType.LONG).setAutoNumber(true))
        .addColumn(new ColumnBuilder("progad", DataType.TEXT).setLengthInUnits(255))
        .addColumn(new ColumnBuilder("yorum", DataType.TEXT).setLengthInUnits(100))
        .toTable(db);
    new RelationshipBuilder(data, versions).addColumns("progad", "progad").setReferentialIntegrity()
        .setCascadeUpdates().setCascadeDeletes().toRelationship(db);
    new RelationshipBuilder(data, notes).addColumns("progad", "progad").setReferentialIntegrity()
        .toRelationship(db);
    data.addRow("Winamp", "MP3 çalar", 1, null, null);
    data.addRow("Nero", "CD yazma", 2, null, null);
    data.addRow("Opera", "Tarayıcı", 3, null, null);
    data.addRow("7-Zip", "Sıkıştırma", 4, null, null);
    versions.addRow(null, "Winamp", "5.0");
    versions.addRow(null, "Winamp", "5.1");
    versions.addRow(null, "Nero", "6");
    notes.addRow(null, "Opera", "hızlı");
  }
}
