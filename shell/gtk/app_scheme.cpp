/*
 * Serves the program's own scheme to the web view. WebKit calls on_request for each request: the
 * chunk path goes to take_chunk, any other path to serve_file, which answers at once from the
 * embedded table. A chunk is answered later: BodyRead collects the body piece by piece on the main
 * loop, the router gets the whole of it, and the router's callback sends the result as JSON.
 * Answers leave through respond(). WebKit holds a bare pointer to the AppScheme, so the object has
 * to outlive the context it was registered on.
 */
#include "shell/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string_view>
#include <utility>

#include "shell/app_config.h"
#include "shell/asset_lookup.h"
#include "shell/command_router.h"
#include "shell/gtk/c_callback.h"
#include "shell/url_rules.h"

namespace quarn::shell {

namespace {

constexpr std::string_view kChunkPath = "/__bridge/chunk";
constexpr std::size_t kMaxChunkBytes = std::size_t{16} * 1024 * 1024;
constexpr gsize kReadPiece = gsize{64} * 1024;

// Answers with `body`; the Content-Type goes into the headers as well, or fetch() sees none.
void respond(WebKitURISchemeRequest* request, guint status, std::string_view content_type, std::string body,
             const std::string* content_policy = nullptr) {
  // The string moves to the heap so that the GBytes can point into it without a copy; the free
  // function deletes it when the last reference to the bytes goes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  // A string_view need not end in a NUL, and the C calls below need one.
  const std::string type(content_type);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (content_policy) soup_message_headers_append(headers, "Content-Security-Policy", content_policy->c_str());
  // The response takes ownership of the headers, so they are not freed below with the other local
  // references.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The status is 200 for failures too; the page learns the outcome from the JSON body.
void respond_reply(WebKitURISchemeRequest* request, const CommandResult& result) {
  respond(request, 200, "application/json", reply_text(result));
}

// Judges by the address the requesting view currently shows. A request without a view, or a view
// without an address, counts as foreign.
bool from_app_page(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_app_uri(uri);
}

// Returns an empty string when the address does not parse, has no query or lacks the key, so
// callers cannot tell a missing key from an empty value.
std::string query_value(const char* uri, const char* key) {
  std::string value;
  // The query stays escaped here so that g_uri_parse_params splits it first and decodes
  // afterwards: "id=a%26b" yields "a&b". Decoded earlier, the "&" inside the value would be taken
  // for a separator.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (!parsed) return value;
  if (const char* query = g_uri_get_query(parsed)) {
    if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
      if (auto* found = static_cast<const char*>(g_hash_table_lookup(params, key))) value = found;
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(parsed);
  return value;
}

// Reads a request body to its end without blocking the main loop, then hands it to `done`.
struct BodyRead {
  // Both pointers are owned references, which the destructor drops.
  WebKitURISchemeRequest* request;
  GInputStream* stream;
  std::string data;
  std::function<void(WebKitURISchemeRequest*, std::string)> done;

  ~BodyRead() {
    g_object_unref(stream);
    g_object_unref(request);
  }

  void next() {
    // The pending read now owns this object through the callback data, so nothing may touch it
    // after this call except on_piece.
    g_input_stream_read_bytes_async(stream, kReadPiece, G_PRIORITY_DEFAULT, nullptr, &BodyRead::on_piece, this);
  }

  static void on_piece(GObject* source, GAsyncResult* result, gpointer self) {
    shielded([&] { read_piece(source, result, self); });
  }

  static void read_piece(GObject* source, GAsyncResult* result, gpointer self) {
    // Takes ownership back from the finished read, so each return below frees the object and its
    // references.
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(self));
    GError* error = nullptr;
    GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!piece) {
      g_clear_error(&error);
      respond_reply(read->request, CommandResult::failure("The recording piece could not be read."));
      return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
    read->data.append(bytes, size);
    g_bytes_unref(piece);
    // The limit is 16 * 1024 * 1024 = 16777216 bytes. A body of exactly that size passes, and one
    // byte more is refused. As the check follows each piece of at most 64 KiB, memory use stays
    // within the limit plus one piece.
    if (read->data.size() > kMaxChunkBytes) {
      respond_reply(read->request, CommandResult::failure("That recording piece is too large."));
      return;
    }
    // A piece of zero bytes marks the end of the stream; a read error came back as null and was
    // handled above.
    if (size == 0) {
      read->done(read->request, std::move(read->data));
      return;
    }
    // Ownership passes to the next read; without release() the object would be deleted while that
    // read still points to it.
    read.release()->next();
  }
};

}  // namespace

AppScheme::AppScheme(CommandRouter& router, std::string content_policy)
    : router_(router), content_policy_(std::move(content_policy)) {}

void AppScheme::register_on(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, &AppScheme::on_request, this, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kAppScheme);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  shielded([&] {
    auto* scheme = static_cast<AppScheme*>(self);
    // The path carries no query, so "/__bridge/chunk?id=7" still matches.
    if (kChunkPath == webkit_uri_scheme_request_get_path(request)) {
      scheme->take_chunk(request);
    } else {
      scheme->serve_file(request);
    }
  });
}

void AppScheme::serve_file(WebKitURISchemeRequest* request) {
  char* decoded = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
  // A path with a broken escape decodes to null and is looked up as an empty path.
  const std::string path = decoded ? decoded : "";
  g_free(decoded);
  const EmbeddedFile* file = find_asset(kEmbeddedFileTable, path);
  std::optional<std::string> bytes = file ? decompress_asset(*file) : std::nullopt;
  // An unknown path and a file that fails to decompress both end here. Past this point `file` is
  // not null.
  if (!bytes) {
    respond(request, 404, "text/plain; charset=utf-8", "Not found.");
    return;
  }
  const std::string_view type = content_type_for(file->path);
  // Only HTML gets the content policy; the prefix test also matches a type with a charset after
  // it.
  const bool page = type.starts_with("text/html");
  respond(request, 200, type, std::move(*bytes), page ? &content_policy_ : nullptr);
}

void AppScheme::take_chunk(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Chunks are taken only by POST and only from a view showing the program's own page. A refusal
  // is still a normal reply, so the request does not stay open.
  if (!from_app_page(request) || !method || std::string_view(method) != "POST") {
    respond_reply(request, CommandResult::failure(kNotOwnPage));
    return;
  }
  // The caller owns the returned stream, as it does the empty one made in its place, so BodyRead
  // can release either in the same way.
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) body = g_memory_input_stream_new();  // an empty chunk
  std::string id = query_value(webkit_uri_scheme_request_get_uri(request), "id");
  // The request needs its own reference because this handler returns before the body has been
  // read. The object frees itself in read_piece.
  auto* read = new BodyRead{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                            body,
                            {},
                            [this, id = std::move(id)](WebKitURISchemeRequest* request, std::string bytes) {
                              // BodyRead drops its reference soon after this function returns,
                              // while the router may answer later, so the reply holds a second
                              // one. The router must call back exactly once: a second call would
                              // use a released request, and no call would leave it unanswered.
                              GObject* held = G_OBJECT(g_object_ref(request));
                              router_.run_chunk(id, std::move(bytes), [held](const CommandResult& result) {
                                respond_reply(WEBKIT_URI_SCHEME_REQUEST(held), result);
                                g_object_unref(held);
                              });
                            }};
  read->next();
}

}  // namespace quarn::shell
