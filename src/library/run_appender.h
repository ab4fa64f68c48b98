// Filling lists whose rows arrive grouped by owner.
#pragma once

#include <iterator>
#include <utility>
#include <vector>

namespace qs {

// Each run of rows goes to its owner's list at once, so a list is allocated at its size instead of
// growing a value at a time.
template <typename T>
class RunAppender {
 public:
  // `list` is the owner's list, or null for an owner that is left out.
  void add(std::vector<T>* list, T value) {
    if (list != list_) flush();
    list_ = list;
    if (list_ != nullptr) run_.push_back(std::move(value));
  }
  void flush() {
    if (list_ != nullptr) {
      list_->insert(list_->end(), std::make_move_iterator(run_.begin()), std::make_move_iterator(run_.end()));
    }
    run_.clear();
    list_ = nullptr;
  }

 private:
  std::vector<T>* list_ = nullptr;
  std::vector<T> run_;
};

}  // namespace qs
