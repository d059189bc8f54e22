// Drives the real host window through WebKitWebDriver: the compiled-in client passes its gate
// and signs in against a real platform service with the demo data, a link with target "_blank"
// reaches the desktop's default handler while the view stays put, and a window the page opens
// posts to its opener and closes. Run under a virtual X server:
//
//   LYRAVINE_AUTOMATION_BIN=.../lyravine_automation LYRAVINE_SERVER_BIN=.../lyravine-server \
//     xvfb-run -a node --test host/tests/webdriver_test.mjs
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import process from "node:process";
import { after, before, test } from "node:test";
import { URL } from "node:url";

import { freePort, Service, startServer } from "@lyravine/test-support";

import { descendants, endProcesses, homeWithLinkHandler, seedDemo } from "./webdriver/processes.mjs";
import { Session, waitFor } from "./webdriver/webdriver_client.mjs";

const kHostBinary = process.env.LYRAVINE_AUTOMATION_BIN;
const kServerBinary = process.env.LYRAVINE_SERVER_BIN;
// The gate keeps only a salted hash of this password (client/.env).
const kGatePassword = "Lyra2026";
const kDemoPassword = "webdriver-demo";

const work = mkdtempSync(join(tmpdir(), "lyravine-webdriver-"));
const linkRecord = join(work, "opened-links");
let driver;
let server;
let session;
// The first demo artist, whom the demo listener does not support.
let unsupportedArtist;

/**
 * The service address compiled into the client: the `serviceUrl` the entry script the page
 * loaded hands the platform SDK.
 */
async function compiledServiceAddress() {
  const found = await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const entry = document.querySelector("script[type=module][src]").src;
    fetch(entry).then((response) => response.text()).then(
      (code) => done(/serviceUrl:"([^"]+)"/.exec(code)?.[1] ?? "none in " + entry),
      (error) => done("error: " + error));
  `);
  assert.match(found, /^http:\/\//, `the compiled-in service address: ${found}`);
  return found;
}

/** Starts the service on the address the compiled-in client calls. */
async function startService(address) {
  const { hostname, port } = new URL(address);
  assert.equal(hostname, "127.0.0.1", `the compiled-in client calls ${address}`);
  const data = join(work, "data");
  const { listener, artist } = await seedDemo(kServerBinary, data, kDemoPassword);
  unsupportedArtist = artist;
  server = await startServer({
    binary: kServerBinary,
    dataDir: data,
    listen: `${hostname}:${port}`,
  }).catch((failure) => {
    throw new Error(`${failure.message}\n(is another service already using ${address}?)`);
  });
  return listener;
}

function route() {
  return session.url().then((url) => new URL(url).hash.replace(/^#/, ""));
}

async function reachesRoute(expected) {
  await waitFor(`the route ${expected}`, async () =>
    (await route()) === expected ? true : undefined,
  );
}

before(async () => {
  const port = await freePort();
  const env = {
    ...process.env,
    ...homeWithLinkHandler(join(work, "home"), linkRecord),
    LANG: "C.UTF-8",
    TZ: "UTC",
    GST_PLUGIN_FEATURE_RANK: "fakeaudiosink:MAX",
  };
  driver = Service.spawn("WebKitWebDriver", [`--port=${port}`], { env });
  session = await Session.start(`http://127.0.0.1:${port}`, {
    alwaysMatch: { "webkitgtk:browserOptions": { binary: kHostBinary, args: [] } },
  });
  await waitFor("the gate", async () =>
    (await session.execute("return document.body.innerText")).includes("Password protected")
      ? true
      : undefined,
  );
  const listener = await startService(await compiledServiceAddress());

  await session.type("input[placeholder='Enter Password']", kGatePassword);
  await session.click("//button[normalize-space()='Unlock']");
  await reachesRoute("/login");
  await session.type("input[placeholder='E-Mail']", listener.email);
  await session.type("input[placeholder='Passwort']", listener.password);
  await session.click("//button[normalize-space()='Login']");
  await reachesRoute("/feed");
  // Only a signed-in user gets the way out.
  await session.find("//button[normalize-space()='Logout']");
});

after(async () => {
  // The driver started the host, and the host its web processes: all of them end before their
  // home folder is removed.
  const started = driver ? descendants(driver.pid) : [];
  await session?.end();
  await driver?.stop();
  await endProcesses(started);
  await server?.stop();
  rmSync(work, { recursive: true, force: true, maxRetries: 5 });
});

test("the session drives the host's own window", async () => {
  assert.equal(session.capabilities.browserName, "com.korvel.lyravine");
  assert.equal((await session.url()).split("#")[0], "lyravine://app/");
  assert.equal((await session.windowHandles()).length, 1);
});

test("a _blank https link goes to the default handler and the view stays", async () => {
  const target = "https://example.org/lyravine/handler-check?from=webdriver";
  await session.execute(
    `
    window.__beforeClick = true;
    const anchor = document.createElement("a");
    anchor.href = arguments[0];
    anchor.target = "_blank";
    const label = document.createElement("span");
    label.id = "outbound-label";
    label.textContent = "Outbound link";
    anchor.appendChild(label);
    // Above the app's layout, so the click reaches the link.
    anchor.style.cssText = "position: fixed; top: 0; left: 0; z-index: 2147483647";
    document.body.append(anchor);
  `,
    target,
  );
  await session.click("#outbound-label");

  const opened = await waitFor("the default handler to record the link", () =>
    existsSync(linkRecord) ? readFileSync(linkRecord, "utf8") : undefined,
  );
  assert.equal(opened, `${target}\n`);
  assert.equal(await route(), "/feed");
  assert.equal(await session.execute("return window.__beforeClick === true"), true);
  assert.equal((await session.windowHandles()).length, 1);
});

test("a window the page opens posts to its opener and closes", async () => {
  // The page window says when it listens; told to go, it answers its opener and closes.
  await session.execute(`
    const child = "<script>addEventListener('message', () => {" +
      "opener.postMessage({ hello: 'from the page window', origin: location.protocol }, '*');" +
      "window.close(); }); opener.postMessage('listening', '*');<\\/script>";
    const source = URL.createObjectURL(new Blob([child], { type: "text/html" }));
    const state = { opened: window.open(source, "checkout", "width=400,height=300") };
    addEventListener("message", (event) => {
      if (event.source !== state.opened) return;
      if (event.data === "listening") state.listening = true;
      else state.message = event.data;
    });
    window.__pageWindow = state;
  `);
  await waitFor("the page window to listen", async () =>
    (await session.execute("return window.__pageWindow.listening === true")) ? true : undefined,
  );
  assert.equal((await session.windowHandles()).length, 2);

  await session.execute("window.__pageWindow.opened.postMessage('go', '*')");
  const seen = await waitFor("the message and the close", async () => {
    const { closed, message } = await session.execute(`
      const { opened, message } = window.__pageWindow;
      return { closed: opened.closed, message: message ?? null };
    `);
    return closed && message !== null ? message : undefined;
  });
  assert.deepEqual(seen, { hello: "from the page window", origin: "blob:" });
  await waitFor("one window again", async () =>
    (await session.windowHandles()).length === 1 ? true : undefined,
  );
});

test("a checkout window returns to the success view, whose message reaches the opener", async () => {
  const [main] = await session.windowHandles();
  // As the profile's support button does: the window opens first, then the callable answers the
  // page it loads.
  await session.execute(
    `
    const service = arguments[0];
    const state = { messages: [] };
    state.checkout = window.open("", "_blank", "width=600,height=800");
    addEventListener("message", (event) => {
      state.messages.push({
        origin: event.origin,
        fromCheckout: event.source === state.checkout,
        data: event.data,
      });
    });
    const key = Object.keys(localStorage).find((name) => name.startsWith("lyravine/session/"));
    const { idToken } = JSON.parse(localStorage.getItem(key));
    fetch(service + "/functions/europe-west3/createCheckoutSessionV2", {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer " + idToken },
      body: JSON.stringify({ data: { artistUid: arguments[1] } }),
    })
      .then((answer) => answer.json())
      .then((answer) => { state.checkout.location.href = answer.result.url; })
      .catch((failure) => { state.failure = String(failure); });
    window.__checkout = state;
  `,
    server.url,
    unsupportedArtist.uid,
  );
  const checkout = await waitFor("the checkout window", async () =>
    (await session.windowHandles()).find((handle) => handle !== main),
  );
  await session.command("POST", "/window", { handle: checkout });
  await waitFor("the checkout page", async () =>
    (await session.url()).includes("/pay/checkout/") ? true : undefined,
  );
  await session.type("#number", "4242 4242 4242 4242");
  await session.type("#expiry", "12/39");
  await session.type("#cvc", "123");
  await session.type("#name", "Lena Listener");
  await session.click("//button[@value='pay']");

  await session.command("POST", "/window", { handle: main });
  const messages = await waitFor("the success message and the closed window", async () => {
    const { closed, messages, failure } = await session.execute(`
      const { checkout, messages, failure } = window.__checkout;
      return { closed: checkout.closed, messages, failure: failure ?? null };
    `);
    assert.equal(failure, null);
    return closed && messages.length > 0 ? messages : undefined;
  });
  // WebDriver answers the message's missing `partyId` as null.
  assert.deepEqual(messages, [
    { origin: "lyravine://app", fromCheckout: true, data: { type: "STRIPE_SUCCESS", partyId: null } },
  ]);
  assert.equal((await session.windowHandles()).length, 1);
});
