// Checks of the conversion library's own contract, run under Mono: the round trip, and the
// binder that keeps Deserialize from instantiating anything but byte arrays and plain values.
// Ends with the line "N passed, N failed" and exits non-zero on any failure.

using System;
using System.Collections;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using PackHelper;

// A type with a deserialization constructor that has a visible side effect, standing in for
// the gadgets a crafted stream would use.
[Serializable]
public sealed class Gadget : ISerializable
{
    public static int ConstructedFromStream;

    public Gadget() {}

    private Gadget(SerializationInfo info, StreamingContext context)
    {
        ConstructedFromStream++;
    }

    public void GetObjectData(SerializationInfo info, StreamingContext context)
    {
        info.AddValue("payload", "run me");
    }
}

public static class PackHelperChecks
{
    private static int passed;
    private static int failed;

    private static void Check(string name, bool ok, string detail)
    {
        if (ok) { passed++; Console.WriteLine("ok   " + name); }
        else { failed++; Console.WriteLine("FAIL " + name + ": " + detail); }
    }

    private static byte[] Unrestricted(object graph)
    {
        using (var stream = new MemoryStream())
        {
            new BinaryFormatter().Serialize(stream, graph);
            return stream.ToArray();
        }
    }

    // The message of the exception Deserialize throws, or null when it returned.
    private static string Refusal(byte[] stream)
    {
        try
        {
            BinaryFormatterHelper.Deserialize(stream);
            return null;
        }
        catch (Exception e)
        {
            return e.Message;
        }
    }

    private static void Refuses(string name, object graph, string expectedPrefix)
    {
        string message = Refusal(Unrestricted(graph));
        Check(name, message != null && message.StartsWith(expectedPrefix, StringComparison.Ordinal),
              "message was " + (message ?? "<none: accepted>"));
    }

    public static int Main()
    {
        var bytes = new byte[300];
        for (int i = 0; i < bytes.Length; i++) bytes[i] = (byte)(i * 7);
        byte[] packed = BinaryFormatterHelper.Serialize(bytes);
        byte[] back = BinaryFormatterHelper.Deserialize(packed);
        Check("round trip keeps the bytes", back.Length == bytes.Length && ((IStructuralEquatable)back).Equals(bytes,
              StructuralComparisons.StructuralEqualityComparer), "got " + back.Length + " bytes");
        Check("empty array round trip", BinaryFormatterHelper.Deserialize(BinaryFormatterHelper.Serialize(new byte[0])).Length == 0, "");

        Refuses("a gadget type is refused by name", new Gadget(), "Type not allowed: Gadget");
        Check("the gadget's constructor never ran", Gadget.ConstructedFromStream == 0,
              "constructed " + Gadget.ConstructedFromStream + " times");
        Refuses("a core-library collection is refused", new Hashtable { { "k", 1 } }, "Type not allowed: System.Collections.Hashtable");
        Refuses("a plain value is bound but is not a byte array", 42, "Expected a byte array");
        Refuses("a text is bound but is not a byte array", "text", "Expected a byte array");

        string garbage = Refusal(new byte[] { 1, 2, 3, 4, 5 });
        Check("bytes that are no stream are refused", garbage != null, "accepted");

        var binder = new PlainValuesBinder();
        Type bound = binder.BindToType("mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", "System.Byte[]");
        Check("binder admits byte arrays", bound == typeof(byte[]), "bound " + bound);
        bool spoofRefused = false;
        try { binder.BindToType("mscorlibX, Version=4.0.0.0", "System.Int32"); }
        catch (SerializationException) { spoofRefused = true; }
        Check("binder refuses a plain type name from another assembly", spoofRefused, "admitted");

        // Control: the same stream through an unrestricted formatter does run the gadget's
        // constructor, so the check above can tell a binder that works from one that does not.
        using (var stream = new MemoryStream(Unrestricted(new Gadget())))
            new BinaryFormatter().Deserialize(stream);
        Check("control: an unrestricted formatter constructs the gadget", Gadget.ConstructedFromStream == 1,
              "constructed " + Gadget.ConstructedFromStream + " times");

        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
