/*
 * Opens addresses, files and folders through GIO and reports each outcome to the caller's sink.
 * open_uri and open_file go straight to launch_default; reveal first asks the file manager over
 * D-Bus and falls back to launch_default on the parent folder. The sink travels in a heap object
 * passed as callback data, and whichever callback ends the chain takes ownership, answers and
 * frees it.
 */
#include "shell/gtk/desktop.h"
#include "shell/gtk/c_callback.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>

namespace quarn::shell {

namespace {

// The launch callbacks own one of these until GIO answers.
struct Launch {
  ReplySink sink;
  std::string failure;  // the sentence when the launch fails
};

// The caller owns the returned context in both cases.
GAppLaunchContext* launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : g_app_launch_context_new();
}

// Takes ownership of both `launch` and `error`. The failure text is built around GIO's message:
// "The file could not be opened" with the error "No handler" becomes "The file could not be opened
// (No handler).", and without an error just gets a full stop.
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
  // Stands outside the guarded body so that the error is freed even when the sink throws.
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
  // GIO keeps its own reference to the context while the launch is pending.
  g_object_unref(context);
}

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
  // The path is needed only for this call, while the sink moves on into the Launch, so the caller
  // hears how opening the folder went.
  std::unique_ptr<Reveal> owned(reveal);
  launch_default(parent_folder_uri(owned->path), new Launch{std::move(owned->sink), "The folder could not be opened"});
}

}  // namespace

void Desktop::open_uri(const std::string& uri, ReplySink sink) {
  launch_default(uri, new Launch{std::move(sink), "The address could not be opened"});
}

void Desktop::open_file(const std::string& path, ReplySink sink) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // The conversion fails for a path that is not absolute, for example. The sink is then called
  // before open_file returns, whereas a launch answers it later from the main loop.
  if (!uri) {
    sink(CommandResult::failure("The file could not be opened."));
    return;
  }
  launch_default(uri, new Launch{std::move(sink), "The file could not be opened"});
  g_free(uri);
}

void Desktop::reveal(const std::string& path, ReplySink sink) {
  // The desktop's file manager selects the item when it offers ShowItems; otherwise the folder opens.
  auto* reveal = new Reveal{std::move(sink), path};
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* reveal = static_cast<Reveal*>(data);
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        // Without a session bus there is no file manager to ask.
        if (!bus) {
          open_folder_instead(reveal);
          return;
        }
        char* uri = g_filename_to_uri(reveal->path.c_str(), nullptr, nullptr);
        const char* uris[] = {uri, nullptr};
        // The call waits at most 5000 ms. g_variant_new copies the strings, so `uri` can be freed
        // while the call is pending, and the call itself keeps the connection alive.
        g_dbus_connection_call(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              auto* reveal = static_cast<Reveal*>(data);
              GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
              // A missing file manager service, an error reply and a timeout all give null and
              // lead to the folder.
              if (!answer) {
                open_folder_instead(reveal);
                return;
              }
              g_variant_unref(answer);
              // Owned outside the guarded body, so the object is freed even if the sink throws.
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
