// Prints, for each UTF-16 code unit, what Jackcess writes for it in a text index key under
// Jet's General sort orders: the legacy one (LCID 1033, sort-order version 0, Access 2000 to
// 2007) and the newer one (version 1, Access 2010's "General").
//
//   java -cp jackcess.jar:commons-lang3.jar:commons-logging.jar GeneralSortDump.java > dump.txt
//
// One line per order and code unit:
//   ORDER UNIT INLINE EXTRA UNPRINTABLE MODIFIER CRAZY KEY
// ORDER is "legacy" or "general", UNIT four hex digits, MODIFIER and CRAZY one hex byte each,
// the other fields hex bytes ("-" when absent). INLINE is what the unit adds to the sorted
// part of a key, EXTRA what it adds to the section after it (accents and the like), UNPRINTABLE
// the code recorded with the unit's position, MODIFIER the amount added to the preceding
// unit's extra code, CRAZY the two-bit flag of the kana section. KEY is the whole key
// Jackcess builds for the one-unit text (without the leading 0x7F flag), against which
// make_generalsort.py checks its own composition of the fields.
//
// The fields are read from the per-character objects Jackcess's key writer consults (its
// classes are not public, so they are reached by reflection); nothing of Jackcess is copied.
import java.io.BufferedOutputStream;
import java.io.PrintStream;
import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;

public class GeneralSortDump {
    static final String PKG = "com.healthmarketscience.jackcess.impl.";

    static Method method(Class<?> c, String name, Class<?>... args) throws Exception {
        Method m = c.getDeclaredMethod(name, args);
        m.setAccessible(true);
        return m;
    }

    static String hex(byte[] bytes) {
        if (bytes == null || bytes.length == 0) return "-";
        StringBuilder s = new StringBuilder();
        for (byte b : bytes) s.append(String.format("%02X", b));
        return s.toString();
    }

    public static void main(String[] args) throws Exception {
        Class<?> legacy = Class.forName(PKG + "GeneralLegacyIndexCodes");
        Class<?> general = Class.forName(PKG + "GeneralIndexCodes");
        Class<?> handler = Class.forName(PKG + "GeneralLegacyIndexCodes$CharHandler");
        Class<?> stream = Class.forName(PKG + "ByteUtil$ByteStream");
        Method inline = method(handler, "getInlineBytes", char.class);
        Method extra = method(handler, "getExtraBytes");
        Method unprintable = method(handler, "getUnprintableBytes");
        Method modifier = method(handler, "getExtraByteModifier");
        Method crazy = method(handler, "getCrazyFlag");
        Method write = method(legacy, "writeNonNullIndexTextValue", Object.class, stream,
                              boolean.class);
        Constructor<?> newStream = stream.getConstructor();
        Method bytes = stream.getMethod("toByteArray");

        PrintStream out = new PrintStream(new BufferedOutputStream(System.out), false);
        String[] names = {"legacy", "general"};
        Class<?>[] classes = {legacy, general};
        String[] instances = {"GEN_LEG_INSTANCE", "GEN_INSTANCE"};
        for (int order = 0; order < 2; ++order) {
            Field f = classes[order].getDeclaredField(instances[order]);
            f.setAccessible(true);
            Object codes = f.get(null);
            Method lookup = method(classes[order], "getCharHandler", char.class);
            for (int unit = 0; unit <= 0xFFFF; ++unit) {
                char c = (char) unit;
                Object h = lookup.invoke(codes, c);
                Object key = newStream.newInstance();
                write.invoke(codes, String.valueOf(c), key, true);
                out.printf("%s %04X %s %s %s %02X %02X %s%n", names[order], unit,
                           hex((byte[]) inline.invoke(h, c)), hex((byte[]) extra.invoke(h)),
                           hex((byte[]) unprintable.invoke(h)), (Byte) modifier.invoke(h),
                           (Byte) crazy.invoke(h), hex((byte[]) bytes.invoke(key)));
            }
        }
        out.flush();
    }
}
