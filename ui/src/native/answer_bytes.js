// An answer's bytes as the page reads them. Plain JavaScript, so that the end-to-end tests
// (tests/e2e/harness.py) read answers in the page with these same functions.

// Reading an answer gives way to the page's frames and input once it has run this long, and
// takes the pieces that WebKit gathers while the page is busy (megabytes) a part at a time.
const sliceMs = 8;
const partBytes = 256 * 1024;

// A task of its own, after what the event loop holds already; a timer would wait 4 ms once nested.
function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// The body read piece by piece as it arrives, each piece handed to `take`: WebKit gathers a whole
// body for text() far more slowly, and a library snapshot comes in thousands of pieces.
export async function readPieces(response, take) {
  if (!response.body) return;
  const reader = response.body.getReader();
  let sliceStart = performance.now();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    for (let offset = 0; offset < value.length; offset += partBytes) {
      take(value.subarray(offset, offset + partBytes));
      if (performance.now() - sliceStart > sliceMs) {
        await nextTask();
        sliceStart = performance.now();
      }
    }
  }
}

// The text of the pieces, one after another, decoded as UTF-8.
export function decodeAll(pieces) {
  const bytes = new Uint8Array(pieces.reduce((length, piece) => length + piece.length, 0));
  let offset = 0;
  for (const piece of pieces) {
    bytes.set(piece, offset);
    offset += piece.length;
  }
  return new TextDecoder().decode(bytes);
}
