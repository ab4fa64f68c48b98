#include "updater/https_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/text_result.h"

namespace qs {
namespace {

struct Transfer {
  const FetchRequest& request;
  CURL* curl;
  std::string body;
  bool started = false;
  std::string failure;  // why a callback stopped the transfer
};

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string too_large(const FetchRequest& request) {
  return "The " + request.what + " is larger than " + size_text(request.max_bytes) + ".";
}

// At the end of each answer's headers: a redirect is followed, a 200 starts the body, anything
// else ends the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line != "\r\n" && line != "\n") return size * count;
  long status = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status < 400) return size * count;
  if (status != 200) {
    transfer.failure =
        "The update server answered HTTP " + std::to_string(status) + " for " + transfer.request.url + ".";
    return 0;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && static_cast<std::uint64_t>(length) > transfer.request.max_bytes) {
    transfer.failure = too_large(transfer.request);
    return 0;
  }
  transfer.started = true;
  if (transfer.request.on_start) {
    transfer.request.on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::string_view piece(data, size * count);
  if (!transfer.started) return 0;
  if (transfer.body.size() + piece.size() > transfer.request.max_bytes) {
    transfer.failure = too_large(transfer.request);
    return 0;
  }
  transfer.body.append(piece);
  if (transfer.request.on_piece) transfer.request.on_piece(piece);
  return piece.size();
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

TextResult<std::string> https_get(const FetchRequest& request) {
  if (!request.url.starts_with("https://")) {
    return std::unexpected("The " + request.what + " is not at an HTTPS address: " + request.url);
  }
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::unexpected(std::string("Could not start a download."));

  Transfer transfer{request, curl.get(), {}, false, {}};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!request.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // Through a proxy from the environment the tunnel's own answer would end its headers first,
  // before the server has answered at all.
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

  const CURLcode result = curl_easy_perform(c);
  if (!transfer.failure.empty()) return std::unexpected(transfer.failure);
  switch (result) {
    case CURLE_OK: break;
    case CURLE_OPERATION_TIMEDOUT:
      return std::unexpected("Fetching the " + request.what + " timed out after " +
                             std::to_string(request.timeout.count()) + " ms.");
    case CURLE_FILESIZE_EXCEEDED: return std::unexpected(too_large(request));
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // A refused redirect leaves its address as the transfer's last; else the answer was in no
      // protocol at all (libcurl takes it for HTTP/0.9, which it refuses).
      const char* last = nullptr;
      curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &last);
      if (last != nullptr && !std::string_view(last).starts_with("https://")) {
        return std::unexpected("The " + request.what + " was redirected away from HTTPS.");
      }
      return std::unexpected("The update server's answer for " + request.url + " is not HTTP.");
    }
    case CURLE_OUT_OF_MEMORY:
      // libcurl reads headers into a buffer of bounded size, and reports one beyond it so.
      if (!transfer.started) {
        return std::unexpected("The update server's answer for " + request.url + " has headers too large to read.");
      }
      [[fallthrough]];
    default:
      return std::unexpected("Could not fetch the " + request.what + ": " +
                             std::string(error[0] != '\0' ? error : curl_easy_strerror(result)));
  }
  // Every answer ends its headers; one that never did was no HTTP answer.
  if (!transfer.started) {
    return std::unexpected("The update server sent no answer for " + request.url + ".");
  }
  return std::move(transfer.body);
}

}  // namespace qs
