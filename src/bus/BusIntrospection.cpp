// BusIntrospection: the parts of introspection documents the bridge writes.
#include "bus/BusIntrospection.h"

namespace PlexaUnified::Bus::BusIntrospection {

namespace {

// Assembles introspection XML from fixed blocks and text supplied by the caller. `document` joins
// them by plain concatenation: this header opens the root node, the interface blocks and child
// nodes follow, and the closing tag comes last. Nothing is parsed or checked on the way, so
// `interfacesXml` must arrive well-formed, with its names already passed through `escape`.
constexpr const char* kHeader =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n";

// This block and the Introspectable one go into each document; the two after them depend on flags.
constexpr const char* kPeer =
    " <interface name=\"org.freedesktop.DBus.Peer\">\n"
    "  <method name=\"Ping\"/>\n"
    "  <method name=\"GetMachineId\">\n"
    "   <arg type=\"s\" name=\"machine_uuid\" direction=\"out\"/>\n"
    "  </method>\n"
    " </interface>\n";

constexpr const char* kIntrospectable =
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\">\n"
    "   <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    " </interface>\n";

// `Get` and `Set` carry the value as a variant because its type differs from property to property,
// and `GetAll` maps names to such variants. The signal's arguments have no direction, since signal
// arguments only ever go out.
constexpr const char* kProperties =
    " <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "  <method name=\"Get\">\n"
    "   <arg name=\"interface_name\" direction=\"in\" type=\"s\"/>\n"
    "   <arg name=\"property_name\" direction=\"in\" type=\"s\"/>\n"
    "   <arg name=\"value\" direction=\"out\" type=\"v\"/>\n"
    "  </method>\n"
    "  <method name=\"GetAll\">\n"
    "   <arg name=\"interface_name\" direction=\"in\" type=\"s\"/>\n"
    "   <arg name=\"props\" direction=\"out\" type=\"a{sv}\"/>\n"
    "  </method>\n"
    "  <method name=\"Set\">\n"
    "   <arg name=\"interface_name\" direction=\"in\" type=\"s\"/>\n"
    "   <arg name=\"property_name\" direction=\"in\" type=\"s\"/>\n"
    "   <arg name=\"value\" direction=\"in\" type=\"v\"/>\n"
    "  </method>\n"
    "  <signal name=\"PropertiesChanged\">\n"
    "   <arg type=\"s\" name=\"interface_name\"/>\n"
    "   <arg type=\"a{sv}\" name=\"changed_properties\"/>\n"
    "   <arg type=\"as\" name=\"invalidated_properties\"/>\n"
    "  </signal>\n"
    " </interface>\n";

// Read from the outside in, the result type maps object path to interface name to property name to
// variant. The literal holding it continues on the next line, so the blank at its end is needed to
// separate two attributes.
constexpr const char* kObjectManager =
    " <interface name=\"org.freedesktop.DBus.ObjectManager\">\n"
    "  <method name=\"GetManagedObjects\">\n"
    "   <arg type=\"a{oa{sa{sv}}}\" name=\"object_paths_interfaces_and_properties\" "
    "direction=\"out\"/>\n"
    "  </method>\n"
    "  <signal name=\"InterfacesAdded\">\n"
    "   <arg type=\"o\" name=\"object_path\"/>\n"
    "   <arg type=\"a{sa{sv}}\" name=\"interfaces_and_properties\"/>\n"
    "  </signal>\n"
    "  <signal name=\"InterfacesRemoved\">\n"
    "   <arg type=\"o\" name=\"object_path\"/>\n"
    "   <arg type=\"as\" name=\"interfaces\"/>\n"
    "  </signal>\n"
    " </interface>\n";

}  // namespace

// Works in one pass, so the ampersands it inserts are not escaped again. A second call would do
// that and turn "&lt;" into "&amp;lt;", so text must pass through exactly once. Bytes of
// multi-byte UTF-8 characters match no case and are copied unchanged.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string document(const std::string& interfacesXml, const std::vector<std::string>& children,
                     bool objectManager, bool properties) {
    std::string xml = kHeader;
    xml += kPeer;
    xml += kIntrospectable;
    if (properties) {
        xml += kProperties;
    }
    if (objectManager) {
        xml += kObjectManager;
    }
    xml += interfacesXml;
    // Child names are escaped here, so callers pass them raw, unlike `interfacesXml`.
    for (const std::string& child : children) {
        xml += " <node name=\"" + escape(child) + "\"/>\n";
    }
    xml += "</node>\n";
    return xml;
}

}  // namespace PlexaUnified::Bus::BusIntrospection
