// The text index keys Jackcess computes, for the key tests: reads one text a line (UTF-16
// code units as four hex digits each; an empty line is the empty text) and prints the key
// Jackcess writes for it under the General sort order named by the argument ("legacy":
// LCID 1033 version 0; "general": version 1), in hex, without the leading flag byte; with a
// second argument "descending", the key of a descending index column.
//   java -cp JACKCESS-CLASS-PATH JackKeys.java legacy|general [descending] < texts
// Jackcess's key writer is not public; it is reached by reflection.
import java.io.BufferedOutputStream;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;

public class JackKeys {
    public static void main(String[] args) throws Exception {
        String pkg = "com.healthmarketscience.jackcess.impl.";
        Class<?> legacy = Class.forName(pkg + "GeneralLegacyIndexCodes");
        Field field = args[0].equals("legacy")
                          ? legacy.getDeclaredField("GEN_LEG_INSTANCE")
                          : Class.forName(pkg + "GeneralIndexCodes").getDeclaredField("GEN_INSTANCE");
        field.setAccessible(true);
        Object codes = field.get(null);
        Class<?> stream = Class.forName(pkg + "ByteUtil$ByteStream");
        Method write = legacy.getDeclaredMethod("writeNonNullIndexTextValue", Object.class, stream,
                                                boolean.class);
        write.setAccessible(true);
        Constructor<?> newStream = stream.getConstructor();
        Method bytes = stream.getMethod("toByteArray");
        BufferedReader in =
            new BufferedReader(new InputStreamReader(System.in, StandardCharsets.US_ASCII));
        PrintStream out = new PrintStream(new BufferedOutputStream(System.out, 1 << 16), false);
        for (String line; (line = in.readLine()) != null;) {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i + 4 <= line.length(); i += 4)
                text.append((char) Integer.parseInt(line.substring(i, i + 4), 16));
            Object key = newStream.newInstance();
            write.invoke(codes, text.toString(), key, args.length < 2);
            StringBuilder hex = new StringBuilder();
            for (byte b : (byte[]) bytes.invoke(key)) hex.append(String.format("%02X", b));
            out.println(hex);
        }
        out.flush();
    }
}
