// Two matched people in two browser contexts, each with the conversation open: the time from
// a click on "Send" in one page until the message shows in the other's conversation, median
// of 20 runs, against a bare round trip between the same pages: one message document written
// with a plain commit request, seen by a plain WebSocket listen on the same copy of the
// conversation. Both are timed from here, around the same two calls into the pages.
//
// Usage: node bench/client/chat-roundtrip.mjs BUILD_DIR
/* global window, document, fetch, WebSocket, MutationObserver -- used in the page */
import {
  alternatingMedians,
  fillWithOpenRules,
  printRatio,
  serverIn,
  sessionToken,
  signInPage,
  withBuiltClient,
} from "./support.mjs";

const kAna = { email: "ana@chat-bench.lyravine", password: "bench-password" };
const kBen = { email: "ben@chat-bench.lyravine", password: "bench-password" };
// A keystroke's typing flag lapses after two seconds; runs start after it, so that its reset
// does not fall into a measurement.
const kTypingLapseMs = 2100;

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

/** Both user records and both match records. */
function pairRecords(ana, ben) {
  const matchOf = (other) => ({ matchDate: new Date(), uid: other, category: "singers" });
  return [
    [["users", ana], { uid: ana, name: "Ana" }],
    [["users", ben], { uid: ben, name: "Ben" }],
    [["users", ana, "matches", ben], matchOf(ben)],
    [["users", ben, "matches", ana], matchOf(ana)],
  ];
}

async function openConversation(browser, baseUrl, account, other, otherName) {
  const page = await (await browser.newContext()).newPage();
  await signInPage(page, baseUrl, account);
  await page.goto(`${baseUrl}/#/communities/chat/${other}`);
  await page.getByRole("heading", { name: `Chat with ${otherName}` }).waitFor();
  return page;
}

/** Makes the page resolve `window.chatBenchArrived` once a message with `text` shows. */
function armMessageWatch(page, text) {
  return page.evaluate((wanted) => {
    const shown = () =>
      [...document.querySelectorAll(".chat-message")].some((entry) => entry.textContent === wanted);
    window.chatBenchArrived = new Promise((resolve) => {
      if (shown()) resolve();
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        resolve();
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
  }, text);
}

/** Opens a plain listen on the conversation copy `path`; answers once its first snapshot came. */
async function openBareListen(page, path) {
  return page.evaluate(
    ({ collection, idToken }) =>
      new Promise((ready, fail) => {
        const socket = new WebSocket(`${window.location.origin.replace(/^http/, "ws")}/v1/listen`);
        window.chatBenchSeen = new Set();
        socket.onopen = () => {
          socket.send(JSON.stringify({ type: "auth", token: idToken }));
          socket.send(
            JSON.stringify({
              type: "listen",
              id: 1,
              target: {
                query: { collection, orderBy: [{ field: "timestamp", direction: "asc" }] },
              },
            }),
          );
        };
        socket.onmessage = (event) => {
          const message = JSON.parse(event.data);
          if (message.type === "error") fail(new Error(message.message));
          if (message.type !== "snapshot") return;
          for (const entry of message.documents) window.chatBenchSeen.add(entry.path);
          window.chatBenchOnSnapshot?.();
          ready();
        };
      }),
    { collection: path, idToken: await sessionToken(page) },
  );
}

/** Makes the page resolve `window.chatBenchArrived` once the bare listen saw `path`. */
function armBareWatch(page, path) {
  return page.evaluate((wanted) => {
    window.chatBenchArrived = new Promise((resolve) => {
      const check = () => {
        if (!window.chatBenchSeen.has(wanted)) return;
        window.chatBenchOnSnapshot = undefined;
        resolve();
      };
      window.chatBenchOnSnapshot = check;
      check();
    });
  }, path);
}

async function timedUntilArrived(receiver, act) {
  const start = performance.now();
  await act();
  await receiver.evaluate(() => window.chatBenchArrived);
  return performance.now() - start;
}

await withBuiltClient("chat-roundtrip", server, async ({ dataDir, browser, serve }) => {
  const [ana, ben] = await fillWithOpenRules(server, dataDir, [kAna, kBen], pairRecords);
  const { url } = await serve();
  const sender = await openConversation(browser, url, kAna, ben, "Ben");
  const receiver = await openConversation(browser, url, kBen, ana, "Ana");
  const copy = `users/${ben}/chats/${ana}/chat`;
  await openBareListen(receiver, copy);
  const senderToken = await sessionToken(sender);
  let run = 0;

  const sendMs = async () => {
    const text = `message ${++run}`;
    await sender.getByPlaceholder("Type your message...").fill(text);
    await new Promise((resolve) => setTimeout(resolve, kTypingLapseMs));
    await armMessageWatch(receiver, text);
    return timedUntilArrived(receiver, () =>
      sender.evaluate(() =>
        [...document.querySelectorAll("button")].find((button) => button.textContent === "Send").click(),
      ),
    );
  };

  const bareMs = async () => {
    const id = `bare-${++run}`;
    await armBareWatch(receiver, `${copy}/${id}`);
    return timedUntilArrived(receiver, () =>
      sender.evaluate(
        async ({ path, me, messageId, idToken }) => {
          const answer = await fetch("/v1/commit", {
            method: "POST",
            headers: { Authorization: `Bearer ${idToken}`, "Content-Type": "application/json" },
            body: JSON.stringify({
              writes: [
                {
                  set: path,
                  fields: { id: messageId, senderID: me, message: messageId },
                  transforms: [{ field: "timestamp", serverTimestamp: true }],
                },
              ],
            }),
          });
          if (!answer.ok) throw new Error(`commit: ${answer.status} ${await answer.text()}`);
        },
        { path: `${copy}/${id}`, me: ana, messageId: id, idToken: senderToken },
      ),
    );
  };

  const [sendMedian, bareMedian] = await alternatingMedians(sendMs, bareMs);
  printRatio(
    "chat message from Send to the other's open conversation",
    sendMedian,
    "bare write to listener",
    bareMedian,
    "≤ 2",
  );
});
