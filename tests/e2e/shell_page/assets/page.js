// The shell's test page: records the events it receives, the keys and wheel turns that reach it,
// and the drags it starts. WebDriver scripts run beside the page's own, so both go through the
// document.
const root = document.getElementById("root");
root.dataset.loaded = "true";

const events = [];
window.__quillstacksEvent = (name, payload) => {
  events.push({ name, payload });
  document.body.dataset.events = JSON.stringify(events);
};

function call(cmd, args = {}) {
  return fetch("ipc://localhost/" + encodeURIComponent(cmd), { method: "POST", body: JSON.stringify(args) })
    .then(async (response) => ({ ok: response.ok, [response.ok ? "answer" : "error"]: await response.text() }))
    .catch((failure) => ({ ok: false, error: String(failure) }));
}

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
