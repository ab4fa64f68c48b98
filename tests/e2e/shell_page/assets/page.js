// The shell's test page: records the events it receives and offers the tests a way to call the
// bridge. WebDriver scripts run beside the page's own, so both go through the document too.
const root = document.getElementById("root");
root.dataset.loaded = "true";

const events = [];
window.__quillstacksEvent = (name, payload) => {
  events.push({ name, payload });
  document.body.dataset.events = JSON.stringify(events);
};

function call(cmd, args = {}) {
  return window.webkit.messageHandlers.quillstacks.postMessage({ cmd, args }).then(
    (answer) => ({ ok: true, answer }),
    (failure) => ({ ok: false, error: failure instanceof Error ? failure.message : String(failure) }),
  );
}
window.qsCall = call;

const drag = document.createElement("div");
drag.id = "drag";
// Counts the drags the shell has started, so that a test moves the pointer only after the grab.
drag.addEventListener("mousedown", (event) => {
  if (event.button !== 0) return;
  call("shell:window.startDragging").then(() => {
    document.body.dataset.drags = String(Number(document.body.dataset.drags || 0) + 1);
  });
});
root.appendChild(drag);

// What reaches the page of the keys and the wheel, for the zoom tests.
function record(key, value) {
  const list = JSON.parse(document.body.dataset[key] || "[]");
  list.push(value);
  document.body.dataset[key] = JSON.stringify(list);
}
document.addEventListener("keydown", (event) => {
  if (!["Control", "Shift", "Alt", "Meta"].includes(event.key)) record("keys", (event.ctrlKey ? "ctrl+" : "") + event.key);
});
document.addEventListener("wheel", (event) => record("wheels", event.ctrlKey ? "ctrl" : "plain"), { passive: true });
