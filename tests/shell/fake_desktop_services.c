// Stand-ins for the desktop services the program talks to, for tests on a private session bus:
// the file manager (org.freedesktop.FileManager1), a notification server
// (org.freedesktop.Notifications) and the settings portal's colour scheme
// (org.freedesktop.portal.Settings). Every call is printed as one line on stdout:
//   ShowItems <uri>…            Notify <id> <summary> | <body>            Read <namespace> <key>
// "ready" is printed once every name is owned. A line "click <id>" on stdin makes the notification
// server report that the user clicked notification <id> (its default action).
//
//   fake_desktop_services [--color-scheme N]     (N as the portal reports it: 0, 1 dark, 2 light)
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The interfaces must stay in the order of kNames and kPaths, because main registers interface i
// of this XML at kPaths[i]. GDBus checks the argument types of a call against this description
// before on_call runs, so on_call can unpack with fixed format strings.
static const char kIntrospection[] =
    "<node>"
    " <interface name='org.freedesktop.FileManager1'>"
    "  <method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "  <method name='ShowFolders'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    " </interface>"
    " <interface name='org.freedesktop.Notifications'>"
    "  <method name='Notify'>"
    "   <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "   <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "   <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
    "  </method>"
    "  <method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "  <method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "  <method name='GetServerInformation'>"
    "   <arg type='s' direction='out'/><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "   <arg type='s' direction='out'/>"
    "  </method>"
    "  <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "  <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    " </interface>"
    " <interface name='org.freedesktop.portal.Settings'>"
    "  <method name='Read'>"
    "   <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>"
    "  </method>"
    "  <signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    " </interface>"
    "</node>";

// Entry i belongs with kPaths[i] and with interface i of the XML, and on_stdin relies on index 1
// being the notification server. The last bus name differs from its interface name, which is
// org.freedesktop.portal.Settings.
static const char* const kNames[] = {"org.freedesktop.FileManager1", "org.freedesktop.Notifications",
                                     "org.freedesktop.portal.Desktop"};
static const char* const kPaths[] = {"/org/freedesktop/FileManager1", "/org/freedesktop/Notifications",
                                     "/org/freedesktop/portal/desktop"};

static guint32 color_scheme = 0;
// The last id handed out. It is raised before use, so the first notification gets 1 and 0 stays
// free to mean "replaces nothing" in Notify.
static guint32 last_notification = 0;
// Counts the on_name calls. Reaching the length of kNames prints "ready" and also changes what a
// lost name means in on_name_lost.
static int names_owned = 0;
static GDBusConnection* bus = NULL;

// The attribute makes the compiler check each call's arguments against its format. It sits on a
// separate declaration because GCC does not take it on a function definition.
static void say(const char* format, ...) G_GNUC_PRINTF(1, 2);
static void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  // Stdout is fully buffered when it is a pipe, so without the flush a test waiting for "ready" or
  // for a call's line could wait forever.
  fflush(stdout);
}

// Serves all the registered objects and picks the branch by method name. Each branch has to answer
// the invocation exactly once: without an answer the caller blocks until its timeout, and
// answering gives up ownership of the invocation.
static void on_call(GDBusConnection* connection, const char* sender, const char* path, const char* interface,
                    const char* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  (void)connection, (void)sender, (void)path, (void)data;
  if (g_str_equal(method, "ShowItems") || g_str_equal(method, "ShowFolders")) {
    GVariantIter* uris = NULL;
    const char* uri = NULL;
    // Reading "as" allocates an iterator, which is freed below. The strings taken from it with
    // "&s" are borrowed from the parameters and must not be freed.
    g_variant_get(parameters, "(ass)", &uris, NULL);
    GString* line = g_string_new(method);
    while (g_variant_iter_next(uris, "&s", &uri)) g_string_append_printf(line, " %s", uri);
    g_variant_iter_free(uris);
    say("%s", line->str);
    g_string_free(line, TRUE);
    // A NULL value sends an empty reply, which matches a method without out arguments.
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else if (g_str_equal(method, "Notify")) {
    const char *summary = NULL, *body = NULL;
    guint32 replaces = 0;
    // A NULL skips its argument. The "&s" strings point into the parameters, which the invocation
    // keeps alive, so they have to be printed before the reply gives the invocation up.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", NULL, &replaces, NULL, &summary, &body, NULL, NULL, NULL);
    // Two calls with replaces 0 get ids 1 and 2; a third that replaces 1 keeps id 1 and leaves the
    // counter at 2.
    const guint32 id = replaces ? replaces : ++last_notification;
    say("Notify %u %s | %s", id, summary, body);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (g_str_equal(method, "GetCapabilities")) {
    // "^as" reads the array up to its NULL, so the terminator has to stay last.
    const char* caps[] = {"actions", "body", NULL};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (g_str_equal(method, "GetServerInformation")) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "tests", "1", "1.2"));
  } else if (g_str_equal(method, "CloseNotification")) {
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else if (g_str_equal(interface, "org.freedesktop.portal.Settings") && g_str_equal(method, "Read")) {
    const char *name_space = NULL, *key = NULL;
    g_variant_get(parameters, "(&s&s)", &name_space, &key);
    say("Read %s %s", name_space, key);
    if (g_str_equal(name_space, "org.freedesktop.appearance") && g_str_equal(key, "color-scheme")) {
      // The portal's Read answers a variant holding the value's variant.
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(color_scheme))));
    } else {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "no such key");
    }
  } else {
    // Catches a method that is added to the XML without a branch here, so that its caller gets an
    // error at once.
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

static void on_name(GDBusConnection* connection, const char* name, gpointer data) {
  (void)connection, (void)name, (void)data;
  if (++names_owned == G_N_ELEMENTS(kNames)) say("ready");
}

static void on_name_lost(GDBusConnection* connection, const char* name, gpointer data) {
  (void)connection, (void)data;
  // Losing a name once all were owned means the bus went away at the end of the test.
  if (names_owned == G_N_ELEMENTS(kNames)) exit(0);
  fprintf(stderr, "fake_desktop_services: could not own %s\n", name);
  exit(1);
}

static gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
  (void)condition, (void)data;
  char* line = NULL;
  // End of input ends the program with success, so a test can stop it by closing its stdin.
  if (g_io_channel_read_line(channel, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) exit(0);
  guint id = 0;
  // Other lines are ignored. The id is not compared with the ids handed out, so a test can report
  // a click on any number.
  if (sscanf(line, "click %u", &id) == 1) {
    // The NULL destination broadcasts the signal to every subscriber on the bus.
    g_dbus_connection_emit_signal(bus, NULL, kPaths[1], kNames[1], "ActionInvoked", g_variant_new("(us)", id, "default"),
                                  NULL);
  }
  g_free(line);
  // TRUE keeps the watch installed for the next line.
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc == 3 && g_str_equal(argv[1], "--color-scheme")) color_scheme = (guint32)strtoul(argv[2], NULL, 10);
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (!bus) {
    fprintf(stderr, "fake_desktop_services: no session bus\n");
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
  for (guint i = 0; i < G_N_ELEMENTS(kNames); i++) {
    // The object is registered before its name is requested, so a client that sees the name appear
    // finds the object already there.
    g_dbus_connection_register_object(bus, kPaths[i], node->interfaces[i], &vtable, NULL, NULL, NULL);
    g_bus_own_name_on_connection(bus, kNames[i], G_BUS_NAME_OWNER_FLAGS_NONE, on_name, on_name_lost, NULL, NULL);
  }
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_stdin, NULL);
  // Nothing keeps the loop's pointer to quit it, so the program ends through exit in on_stdin or
  // on_name_lost. The name callbacks also run from this loop, so "ready" cannot appear before it
  // starts.
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
