/*
 * Answers the program's own URI scheme in WebKitGTK. Each request is wrapped in an Exchange that
 * holds a reference to it, read into plain strings and passed to the engine. The engine answers
 * through serve, at once or after read_body has gathered the body piece by piece on the main loop.
 * GLib objects are counted by hand here, so each reference taken needs its matching release.
 */
#include "shell/gtk/app_requests.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shell/app_config.h"
#include "shell/gtk/c_callback.h"
#include "shell/url_rules.h"

namespace quarn::shell {

namespace {

constexpr gsize kReadPiece = gsize{64} * 1024;

// A request the view waits on until the engine serves it.
struct SchemeRequest final : Exchange {
  // The extra reference keeps the request valid after WebKit's callback returns, until the engine
  // lets go of the exchange.
  explicit SchemeRequest(WebKitURISchemeRequest* request) : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~SchemeRequest() override { g_object_unref(request); }
  SchemeRequest(const SchemeRequest&) = delete;
  SchemeRequest& operator=(const SchemeRequest&) = delete;

  WebKitURISchemeRequest* request;
};

// The cast is unchecked; it holds because on_request hands the engine no other kind of Exchange.
WebKitURISchemeRequest* scheme_request(Exchange& request) { return static_cast<SchemeRequest&>(request).request; }

std::string page_uri(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? uri : "";
}

WebRequest read_request(WebKitURISchemeRequest* request) {
  WebRequest what;
  what.page_uri = page_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  what.method = method ? method : "";
  // The whole address is read by the rule the Windows shell reads it by, not by GLib's parsers,
  // which disagree with it on a repeated name and on a broken escape.
  if (auto target = app_request_target(webkit_uri_scheme_request_get_uri(request))) {
    // When the address cannot be read the path stays empty, which matches neither bridge endpoint
    // and falls through to the file lookup.
    what.path = std::move(target->path);
    what.query = std::move(target->query);
  }
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* key = soup_message_headers_get_one(headers, kCallKeyHeader)) what.call_key = key;
  }
  return what;
}

// Reads a request body to its end without blocking the main loop, then hands it to `done`.
struct BodyRead {
  // Owned: the destructor drops this reference, so whoever creates a BodyRead must give one away.
  GInputStream* stream;
  std::size_t limit;
  BodySink done;
  std::string data;

  ~BodyRead() { g_object_unref(stream); }

  // While a read is pending nothing but GLib's user data points to this object; on_piece must take
  // it back.
  void next() {
    g_input_stream_read_bytes_async(stream, kReadPiece, G_PRIORITY_DEFAULT, nullptr, &BodyRead::on_piece, this);
  }

  static void on_piece(GObject* source, GAsyncResult* result, gpointer self) {
    shielded([&] { read_piece(source, result, self); });
  }

  static void read_piece(GObject* source, GAsyncResult* result, gpointer self) {
    // Takes ownership back for this step, so each return below frees the object and its stream.
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(self));
    GError* error = nullptr;
    GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!piece) {
      g_clear_error(&error);
      // An error discards the pieces already gathered; a partial body is never passed on.
      read->done(std::nullopt);
      return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
    read->data.append(bytes, size);
    g_bytes_unref(piece);
    // An empty piece marks the end of the stream. The limit is checked after appending, so data
    // exceeds it by at most one piece: for 16777216 bytes, up to 65536 more. The caller must check
    // the size itself.
    if (size == 0 || read->data.size() > read->limit) {
      read->done(std::move(read->data));
      return;
    }
    // Ownership is released before the next read starts, or the object would be destroyed here
    // with that read still in flight.
    read.release()->next();
  }
};

}  // namespace

void AppRequests::register_on(WebKitWebContext* context) {
  // WebKit keeps the bare `this` and gets no destroy callback, so this object must outlive the
  // requests the context delivers.
  webkit_web_context_register_uri_scheme(context, kAppScheme, &AppRequests::on_request, this, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kAppScheme);
}

void AppRequests::on_request(WebKitURISchemeRequest* request, gpointer self) {
  shielded([&] {
    static_cast<AppRequests*>(self)->engine_.on_request(std::make_unique<SchemeRequest>(request),
                                                        read_request(request));
  });
}

// The Content-Type goes into the headers as well, or fetch() sees none.
void AppRequests::serve(Exchange& request, WebResponse response) {
  // The body moves to the heap so that GBytes can point into it without a copy; the string is
  // deleted with the last reference to the bytes, which may be after this function returns.
  auto* owned = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  if (response.content_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", response.content_policy->c_str());
  }
  // The response takes ownership of the headers, so they are not released below with the other
  // objects.
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(scheme_request(request), answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void AppRequests::read_body(Exchange& request, std::size_t limit, BodySink done) {
  // Either stream comes with a reference that BodyRead takes over. An empty one ends on its first
  // read, so `done` gets an empty string and not nullopt.
  GInputStream* body = webkit_uri_scheme_request_get_http_body(scheme_request(request));
  if (!body) body = g_memory_input_stream_new();  // an empty chunk
  (new BodyRead{body, limit, std::move(done), {}})->next();
}

}  // namespace quarn::shell
