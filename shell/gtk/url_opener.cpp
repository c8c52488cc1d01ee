/*
 * Opens addresses, files and folders through GIO and answers commands through their ReplySink once
 * the desktop has replied. Arguments are checked first, and a refusal is answered at once. After
 * that the sink moves into a heap-allocated Launch or Reveal that travels through the asynchronous
 * callbacks as a raw pointer, until the last one takes ownership, answers and frees it. reveal
 * asks the file manager over D-Bus first and falls back to opening the parent folder by the same
 * launch path.
 */
#include "shell/gtk/url_opener.h"
#include "shell/gtk/c_callback.h"

#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/url_rules.h"

namespace quarn::shell {

namespace {

// The launch callbacks own one of these until GIO answers.
struct Launch {
  ReplySink sink;
  std::string failure;  // the sentence when the launch fails
};

// The caller owns the returned reference and may drop it as soon as the launch has started,
// because GIO keeps its own for the call.
GAppLaunchContext* launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : g_app_launch_context_new();
}

// Takes ownership of both launch and error. The failure sentence is stored without its full stop
// so that GIO's reason can follow it: "The address could not be opened" becomes "The address could
// not be opened (reason)."
void finish_launch(Launch* launch, gboolean ok, GError* error) {
  shielded([&] {
    std::unique_ptr<Launch> owned(launch);
    if (ok) {
      owned->sink(CommandResult::success(nullptr));
    } else {
      std::string sentence = owned->failure;
      if (error)
        sentence += std::string(" (") + error->message + ").";
      else
        sentence += ".";
      owned->sink(CommandResult::failure(sentence));
    }
  });
  g_clear_error(&error);
}

void launch_default(const std::string& uri, Launch* launch) {
  GAppLaunchContext* context = launch_context();
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        const gboolean ok = g_app_info_launch_default_for_uri_finish(result, &error);
        finish_launch(static_cast<Launch*>(data), ok, error);
      },
      launch);
  g_object_unref(context);
}

void launch_with(GAppInfo* app, const std::string& uri, Launch* launch) {
  GAppLaunchContext* context = launch_context();
  GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
  g_app_info_launch_uris_async(
      app, &uris, context, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        const gboolean ok = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error);
        finish_launch(static_cast<Launch*>(data), ok, error);
      },
      launch);
  g_object_unref(context);
}

std::optional<std::string> text_arg(const Json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return std::nullopt;
  return args[key].get<std::string>();
}

// args must be an object here; open is sure of that because text_arg has already found `url` in
// it. contains comes first because the const lookup needs the key to exist.
bool absent_or_null(const Json& args, const char* key) { return !args.contains(key) || args[key].is_null(); }

std::string parent_folder_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFile* parent = g_file_get_parent(file);
  char* uri = g_file_get_uri(parent ? parent : file);
  std::string result = uri;
  g_free(uri);
  if (parent) g_object_unref(parent);
  g_object_unref(file);
  return result;
}

struct Reveal {
  ReplySink sink;
  std::string path;
};

void open_folder_instead(Reveal* reveal) {
  std::unique_ptr<Reveal> owned(reveal);
  launch_default(parent_folder_uri(owned->path), new Launch{std::move(owned->sink), "The folder could not be opened"});
}

}  // namespace

void UrlOpener::open(const Json& args, ReplySink sink) {
  const auto url = text_arg(args, "url");
  if (!url) {
    sink(CommandResult::failure("open_url needs `url` as text."));
    return;
  }
  // A missing or null `with` means the default handler, while a value such as 5 is refused instead
  // of being taken as missing.
  const bool default_handler = absent_or_null(args, "with");
  const auto with = text_arg(args, "with");
  if (!default_handler && !with) {
    sink(CommandResult::failure("open_url takes `with` as text when it is given."));
    return;
  }
  const auto openable = openable_url(*url);
  if (!openable) {
    sink(CommandResult::failure("Only http, https, mailto and tel addresses can be opened."));
    return;
  }
  auto* launch = new Launch{std::move(sink), "The address could not be opened"};
  if (default_handler) {
    launch_default(*openable, launch);
    return;
  }
  GDesktopAppInfo* app = g_desktop_app_info_new(with->c_str());
  if (!app) {
    // The sink was moved into launch above, so the refusal has to go out through it, and owned
    // then frees it.
    std::unique_ptr<Launch> owned(launch);
    owned->sink(CommandResult::failure("No application called \"" + *with + "\" is installed."));
    return;
  }
  launch_with(G_APP_INFO(app), *openable, launch);
  g_object_unref(app);
}

void UrlOpener::open_quietly(const char* uri) {
  if (!uri) return;
  if (const auto openable = openable_url(uri)) {
    launch_default(*openable, new Launch{[](const CommandResult&) {}, ""});
  }
}

void UrlOpener::open_file(const std::string& path, ReplySink sink) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    sink(CommandResult::failure("The file could not be opened."));
    return;
  }
  launch_default(uri, new Launch{std::move(sink), "The file could not be opened"});
  g_free(uri);
}

void UrlOpener::reveal(const Json& args, ReplySink sink) {
  const auto path = text_arg(args, "path");
  if (!path) {
    sink(CommandResult::failure("reveal_item needs `path` as text."));
    return;
  }
  // g_filename_to_uri in the callback also needs an absolute path.
  if (!g_path_is_absolute(path->c_str()) || !g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
    sink(CommandResult::failure("That file is not there any more."));
    return;
  }
  // The desktop's file manager selects the item when it offers ShowItems; otherwise the folder opens.
  auto* reveal = new Reveal{std::move(sink), *path};
  // The Reveal passes from this callback to that of the D-Bus call; each path ends in exactly one
  // owner, either open_folder_instead or the final success branch.
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* reveal = static_cast<Reveal*>(data);
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        if (!bus) {
          open_folder_instead(reveal);
          return;
        }
        char* uri = g_filename_to_uri(reveal->path.c_str(), nullptr, nullptr);
        const char* uris[] = {uri, nullptr};
        // An error, or no reply within 5000 ms, gives a null answer and opens the folder instead.
        // The URIs are copied into the variant, so uri can be freed as soon as the call has been
        // started.
        g_dbus_connection_call(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              auto* reveal = static_cast<Reveal*>(data);
              GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
              if (!answer) {
                open_folder_instead(reveal);
                return;
              }
              g_variant_unref(answer);
              std::unique_ptr<Reveal> owned(reveal);
              shielded([&] { owned->sink(CommandResult::success(nullptr)); });
            },
            reveal);
        g_free(uri);
        g_object_unref(bus);
      },
      reveal);
}

}  // namespace quarn::shell
