// The conversion library the serializer bridge hosts. Serialize turns a byte array into the
// binary object serializer's stream; Deserialize turns such a stream back into the byte array.
//
// Deserializing a binary object stream can instantiate any serializable type the stream
// names, and the constructors and callbacks of such types are a well-known way to run code
// from a crafted input. Deserialize therefore binds only byte arrays and plain values of the
// core library; every other type name is refused before it is resolved, so no assembly is
// loaded and no foreign constructor runs on the way.

using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;

namespace PackHelper
{
    public static class BinaryFormatterHelper
    {
        public static byte[] Serialize(byte[] data)
        {
            if (data == null) throw new ArgumentNullException("data");
            var formatter = new BinaryFormatter();
            using (var stream = new MemoryStream())
            {
                formatter.Serialize(stream, data);
                return stream.ToArray();
            }
        }

        public static byte[] Deserialize(byte[] data)
        {
            if (data == null) throw new ArgumentNullException("data");
            var formatter = new BinaryFormatter();
            formatter.Binder = new PlainValuesBinder();
            using (var stream = new MemoryStream(data, false))
            {
                object value = formatter.Deserialize(stream);
                var bytes = value as byte[];
                if (bytes == null)
                    throw new SerializationException("Expected a byte array, found " +
                                                     (value == null ? "null" : value.GetType().FullName));
                return bytes;
            }
        }
    }

    // Admits byte arrays and the plain value types of the core library, by exact name; refuses
    // everything else by throwing (a binder that returned null would let the formatter fall
    // back to its own unrestricted lookup).
    public sealed class PlainValuesBinder : SerializationBinder
    {
        private static readonly Dictionary<string, Type> Allowed = MakeAllowed();

        private static Dictionary<string, Type> MakeAllowed()
        {
            var types = new Type[] {
                typeof(byte[]), typeof(bool), typeof(byte), typeof(sbyte), typeof(char), typeof(short),
                typeof(ushort), typeof(int), typeof(uint), typeof(long), typeof(ulong), typeof(float),
                typeof(double), typeof(decimal), typeof(string), typeof(DateTime), typeof(TimeSpan),
            };
            var allowed = new Dictionary<string, Type>(StringComparer.Ordinal);
            foreach (var t in types) allowed[t.FullName] = t;
            return allowed;
        }

        public override Type BindToType(string assemblyName, string typeName)
        {
            Type type;
            if (CoreLibrary(assemblyName) && typeName != null && Allowed.TryGetValue(typeName, out type))
                return type;
            throw new SerializationException("Type not allowed: " + typeName + ", " + assemblyName);
        }

        private static bool CoreLibrary(string assemblyName)
        {
            if (assemblyName == null) return false;
            int comma = assemblyName.IndexOf(',');
            string simpleName = (comma < 0 ? assemblyName : assemblyName.Substring(0, comma)).Trim();
            return simpleName == "mscorlib";
        }
    }
}
