/*
 * Mirrors the settings portal's color-scheme value into GTK's prefer-dark setting over the session
 * bus. follow_color_scheme subscribes to changes and then sends one asynchronous read; both
 * results reach apply, which unwraps the value and lets prefer_dark_for choose. Without a session
 * bus, a portal answer or a value of 1 or 2, GTK's setting is left as it is.
 */
#include "shell/gtk/color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace quarn::shell {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// The portal wraps values in one or more variants; the preference is the unsigned number inside.
void apply(GVariant* value) {
  GVariant* inner = g_variant_ref(value);
  // The next layer is referenced before the current one is released. A read that holds a variant
  // around uint32 1 needs one pass here, a bare uint32 1 needs none.
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    const auto dark = prefer_dark_for(g_variant_get_uint32(inner));
    if (GtkSettings* settings = gtk_settings_get_default(); settings && dark) {
      // `dark` tests whether there is a preference, `*dark` which one: 2 writes FALSE, while 0
      // writes nothing.
      g_object_set(settings, "gtk-application-prefer-dark-theme", *dark ? TRUE : FALSE, nullptr);
    }
  }
  g_variant_unref(inner);
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                        gpointer) {
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // "&s" borrows both strings from `parameters`, so they are not freed; "v" hands over a reference
  // that must be released.
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_str_equal(name_space, kAppearance) && g_str_equal(key, kColorScheme)) apply(value);
  g_variant_unref(value);
}

void on_read(GObject* bus, GAsyncResult* result, gpointer) {
  // No portal on this desktop: GTK's own setting stays in charge.
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (!answer) return;
  GVariant* value = nullptr;
  g_variant_get(answer, "(v)", &value);
  apply(value);
  g_variant_unref(value);
  g_variant_unref(answer);
}

}  // namespace

std::optional<bool> prefer_dark_for(std::uint32_t color_scheme) {
  if (color_scheme == 1) return true;
  if (color_scheme == 2) return false;
  return std::nullopt;
}

void follow_color_scheme() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  // Subscribing before the read means that a change made between the two calls is still seen.
  g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPortalPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
  g_dbus_connection_call(bus, kPortal, kPortalPath, kSettings, "Read", g_variant_new("(ss)", kAppearance, kColorScheme),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_read, nullptr);
  // The subscription keeps the shared connection alive for the program's lifetime.
  g_object_unref(bus);
}

}  // namespace quarn::shell
