#include "shell/gtk/answer_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs {
namespace {

struct AnswerStream {
  GInputStream parent;
  std::string* body;
  std::size_t offset;
  double allowance;  // bytes that may go now, at most kAnswerBurst
  gint64 counted;    // when the allowance was last brought up to date, in us
};

// The allowance brought up to now; the microseconds until the next read may go, 0 when it may now.
gint64 wait_for_next_read(AnswerStream& self) {
  const gint64 now = g_get_monotonic_time();
  self.allowance = std::min(static_cast<double>(kAnswerBurst),
                            self.allowance + static_cast<double>(now - self.counted) * kAnswerBytesPerSecond / 1e6);
  self.counted = now;
  const double next = static_cast<double>(std::min(kAnswerReadSize, self.body->size() - self.offset));
  if (self.allowance >= next) return 0;
  return static_cast<gint64>(std::ceil((next - self.allowance) * 1e6 / kAnswerBytesPerSecond));
}

struct AnswerStreamClass {
  GInputStreamClass parent_class;
};

gssize answer_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
  auto* self = reinterpret_cast<AnswerStream*>(stream);
  const std::size_t size =
      std::min({static_cast<std::size_t>(count), kAnswerReadSize, self->body->size() - self->offset});
  std::memcpy(buffer, self->body->data() + self->offset, size);
  self->offset += size;
  self->allowance -= static_cast<double>(size);
  return static_cast<gssize>(size);
}

void answer_stream_finalize(GObject* object) {
  delete reinterpret_cast<AnswerStream*>(object)->body;
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void answer_stream_class_init(gpointer klass, gpointer) {
  G_OBJECT_CLASS(klass)->finalize = answer_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = answer_stream_read;
}

gboolean answer_stream_is_readable(GPollableInputStream* stream) {
  return wait_for_next_read(*reinterpret_cast<AnswerStream*>(stream)) == 0;
}

GSource* answer_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  const gint64 wait = wait_for_next_read(*reinterpret_cast<AnswerStream*>(stream));
  GSource* ready = g_timeout_source_new(static_cast<guint>((wait + 999) / 1000));
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  g_source_unref(ready);
  return source;
}

void answer_stream_pollable_init(gpointer interface, gpointer) {
  auto* pollable = static_cast<GPollableInputStreamInterface*>(interface);
  pollable->is_readable = answer_stream_is_readable;
  pollable->create_source = answer_stream_create_source;
}

GType answer_stream_get_type() {
  static const GType type = [] {
    const GType registered = g_type_register_static_simple(G_TYPE_INPUT_STREAM, "QsAnswerStream",
                                                           sizeof(AnswerStreamClass), answer_stream_class_init,
                                                           sizeof(AnswerStream), nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo pollable{answer_stream_pollable_init, nullptr, nullptr};
    g_type_add_interface_static(registered, G_TYPE_POLLABLE_INPUT_STREAM, &pollable);
    return registered;
  }();
  return type;
}

}  // namespace

GInputStream* answer_stream_new(std::string body) {
  auto* stream = static_cast<AnswerStream*>(g_object_new(answer_stream_get_type(), nullptr));
  stream->body = new std::string(std::move(body));
  stream->offset = 0;
  stream->allowance = static_cast<double>(kAnswerBurst);
  stream->counted = g_get_monotonic_time();
  return G_INPUT_STREAM(stream);
}

}  // namespace qs
