#include "shell/core/task_runtime.h"

#include <algorithm>
#include <thread>

namespace qs {

TaskRuntime::TaskRuntime()
    : workers_("qs-worker", std::max(2u, std::thread::hardware_concurrency())), blocking_("qs-blocking", 64) {}

void TaskRuntime::spawn(std::move_only_function<void()> task) { workers_.post(std::move(task)); }

}  // namespace qs
