// perform_buffered: a whole answer held in memory, for the relays whose answers the page reads at
// once. It works on any HttpClient and knows nothing of the transfer beneath.
#include <algorithm>
#include <bit>
#include <string>

#include "service/http_client.h"

namespace quarn {
namespace {

// Holds a relayed answer in memory, up to kMaxBufferedBodyBytes of decoded body. The buffer
// grows in powers of two up to the limit, so that it never holds much more than the body.
class BufferingSink final : public ResponseSink {
 public:
  explicit BufferingSink(BufferedResponse& out) : out_(out) {}
  bool on_head(const ResponseHead& head) override {
    out_.head = head;
    if (head.content_length) {
      if (*head.content_length > kMaxBufferedBodyBytes) return false;
      out_.body.reserve(static_cast<std::size_t>(*head.content_length));
    }
    return true;
  }
  bool on_data(std::string_view piece) override {
    const std::size_t needed = out_.body.size() + piece.size();
    if (needed > kMaxBufferedBodyBytes) {
      out_.body = std::string();  // nothing of a refused answer stays in memory
      return false;
    }
    if (needed > out_.body.capacity()) {
      out_.body.reserve(std::min<std::size_t>(kMaxBufferedBodyBytes, std::bit_ceil(needed)));
    }
    out_.body.append(piece);
    return true;
  }

 private:
  BufferedResponse& out_;
};

}  // namespace

Exchange perform_buffered(HttpClient& client, const HttpRequest& request, BufferedResponse& out) {
  BufferingSink sink(out);
  return client.perform(request, sink);
}

}  // namespace quarn
