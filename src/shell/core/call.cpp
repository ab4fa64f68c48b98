#include "shell/core/call.h"

#include <atomic>

#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/bridge_message.h"

namespace qs {

struct Responder::State {
  std::string command;
  std::function<void(TextResult<std::string>)> sink;
  std::atomic<bool> answered{false};

  void answer(TextResult<std::string> answer) {
    if (answered.exchange(true) || !sink) return;
    sink(std::move(answer));
  }

  ~State() {
    if (!answered.load()) answer(std::unexpected("The command " + command + " ended without an answer."));
  }
};

Responder::Responder(std::string command, std::function<void(TextResult<std::string>)> sink)
    : state_(std::make_shared<State>(std::move(command), std::move(sink))) {}

void Responder::resolve(std::string json_text) const {
  if (state_) state_->answer(std::move(json_text));
}

void Responder::reject(std::string text) const {
  if (state_) state_->answer(std::unexpected(std::move(text)));
}

void Responder::answer(TextResult<std::string> answer) const {
  if (state_) state_->answer(std::move(answer));
}

TextResult<void> read_call_args(Call& call) {
  if (!call.args_text) return {};
  const std::string text = std::exchange(call.args_text, nullptr)();
  call.args = QS_TRY(parse_call_args(call.command, text));
  return {};
}

}  // namespace qs
