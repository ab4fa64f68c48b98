#include "shell/core/hand_over.h"

#include "platform/text_result.h"

namespace qs {

TextResult<std::string> encode_hand_over(const SecondStart& start) {
  std::vector<const std::string*> texts{&start.working_dir};
  for (const std::string& arg : start.args) texts.push_back(&arg);
  std::string payload;
  for (const std::string* text : texts) {
    if (text->find('\0') != std::string::npos) return std::unexpected(std::string("an argument holds a NUL byte"));
    payload.append(*text).push_back('\0');
  }
  if (payload.size() > kMaxHandOverPayload) {
    return std::unexpected("the arguments take more than " + std::to_string(kMaxHandOverPayload) + " bytes");
  }
  std::string message(4, '\0');
  for (int i = 0; i < 4; ++i) message[i] = static_cast<char>((payload.size() >> (8 * (3 - i))) & 0xff);
  return message + payload;
}

std::optional<std::size_t> hand_over_payload_size(const std::array<unsigned char, 4>& header) {
  std::size_t size = 0;
  for (unsigned char byte : header) size = size << 8 | byte;
  if (size == 0 || size > kMaxHandOverPayload) return std::nullopt;
  return size;
}

std::optional<SecondStart> decode_hand_over_payload(std::string_view payload) {
  if (payload.empty() || payload.back() != '\0') return std::nullopt;
  std::vector<std::string> texts;
  for (std::size_t start = 0; start < payload.size();) {
    const std::size_t end = payload.find('\0', start);
    texts.emplace_back(payload.substr(start, end - start));
    start = end + 1;
  }
  if (texts.size() < 2) return std::nullopt;
  SecondStart start;
  start.working_dir = std::move(texts.front());
  start.args.assign(std::make_move_iterator(texts.begin() + 1), std::make_move_iterator(texts.end()));
  return start;
}

}  // namespace qs
