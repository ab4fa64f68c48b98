// A StatusNotifierWatcher of the tests' own on the session bus, in place of a desktop panel's.
// It writes "ready" once it has the watcher's name, then "registered <service> <sender>" for
// each item that registers, one line each on standard output. SIGTERM ends it.
//
// It says that a host (the panel that shows the items) is registered; with --without-host, only
// once one has called RegisterStatusNotifierHost, and it then tells so with the signal
// StatusNotifierHostRegistered and writes "host <service>". After each answer to whether a host
// is registered it reads the Id of the asker's item, and writes "host read by <sender>" once that
// comes back: the asker has taken the answer by then, as a connection's messages are handled in
// the order they come.
//
//   sni_watcher [--without-host]
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kName[] = "org.kde.StatusNotifierWatcher";

constexpr char kIntrospection[] = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

std::vector<std::string> items;
bool host_registered = true;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void on_method_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  const std::string name = method;
  if (name == "RegisterStatusNotifierItem") {
    items.emplace_back(service);
    say(std::string("registered ") + service + " " + sender);
  } else if (name == "RegisterStatusNotifierHost") {
    host_registered = true;
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", kName, "StatusNotifierHostRegistered",
                                  nullptr, nullptr);
    say(std::string("host ") + service);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

struct Asker {
  GDBusConnection* bus;
  std::string sender;
};

void on_item_read(GObject* bus, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Asker> asker(static_cast<Asker*>(data));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  say("host read by " + asker->sender);
}

// Runs once the answer to the asker has gone out.
gboolean read_askers_item(gpointer data) {
  Asker* asker = static_cast<Asker*>(data);
  g_dbus_connection_call(asker->bus, asker->sender.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                         "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_item_read, asker);
  return G_SOURCE_REMOVE;
}

GVariant* on_get_property(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* property,
                          GError**, gpointer) {
  const std::string name = property;
  if (name == "IsStatusNotifierHostRegistered") {
    g_idle_add(read_askers_item, std::make_unique<Asker>(Asker{bus, sender}).release());
    return g_variant_new_boolean(host_registered);
  }
  if (name == "ProtocolVersion") return g_variant_new_int32(0);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const std::string& item : items) g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--without-host") host_registered = false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "sni_watcher: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable{on_method_call, on_get_property, nullptr, {}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr, nullptr,
                                    nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(
      bus, kName, G_BUS_NAME_OWNER_FLAGS_NONE, [](GDBusConnection*, const gchar*, gpointer) { say("ready"); },
      [](GDBusConnection*, const gchar*, gpointer) {
        std::fprintf(stderr, "sni_watcher: the name %s is taken\n", kName);
        std::exit(1);
      },
      nullptr, nullptr);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  return 0;
}
