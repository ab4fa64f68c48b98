// One call of the page through the bridge: a command name, its argument object and the way back.
//
// The bridge (see shell/core/bridge.h) answers every call exactly once: a Responder that is dropped without
// an answer answers for itself with a failure that names the command.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/text_result.h"

namespace qs {

// The way back to the page. Copies share one answer: the first resolve or reject counts and
// later ones are ignored. Usable from any thread; the bridge delivers the answer on the main loop.
// An answer is the JSON text ("null" for a command that answers nothing), or a plain error text.
class Responder {
 public:
  Responder() = default;  // answers go nowhere
  // `sink` gets the one answer, on the thread that gives it or that drops the last copy.
  Responder(std::string command, std::function<void(TextResult<std::string>)> sink);

  void resolve(std::string json_text) const;
  void reject(std::string text) const;
  void answer(TextResult<std::string> answer) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Call {
  std::string command;
  nlohmann::json args;  // an object, once read_call_args has read it
  Responder responder;
  // The JSON text of the argument object, read by read_call_args: the bridge leaves the reading
  // to the thread that runs the command, so that a large argument holds up no other call.
  std::function<std::string()> args_text;
};

// Reads and parses the argument object into `args`, once; fails with the page's text when the
// text is no object. A call without a text to read keeps its `args`.
TextResult<void> read_call_args(Call& call);

}  // namespace qs
