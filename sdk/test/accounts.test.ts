import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import {
  applyActionCode,
  type Auth,
  createApp,
  createUserWithEmailAndPassword,
  deleteUser,
  EmailAuthProvider,
  getAuth,
  type KeyValueStore,
  LyravineError,
  MemoryStore,
  onAuthStateChanged,
  reauthenticateWithCredential,
  reload,
  sendEmailVerification,
  signInWithEmailAndPassword,
  signOut,
  updateEmail,
  updatePassword,
  type User,
} from "../src/index.js";

import { Inbox, type TestServer, useTestServer } from "./server.js";

let server: TestServer;
let accountCount = 0;

useTestServer((started) => {
  server = started;
});

/** An accounts service of a new app that keeps its session in `store`. */
function authWith(store: KeyValueStore = new MemoryStore()): Auth {
  return getAuth(createApp({ serviceUrl: server.url, persistence: store }));
}

function newEmail(): string {
  return `Member${++accountCount}@Example.org`;
}

/** Records each report as the user's e-mail address, or "none". */
function watch(auth: Auth): { reports: Inbox<string>; stop: () => void } {
  const reports = new Inbox<string>();
  const stop = onAuthStateChanged(auth, (user: User | null) => reports.push(user?.email ?? "none"));
  return { reports, stop };
}

async function failureOf(promise: Promise<unknown>): Promise<LyravineError> {
  const error = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(LyravineError);
  return error as LyravineError;
}

describe("accounts", () => {
  it("signs up, out and in, reporting each change after the first report", async () => {
    const auth = authWith();
    const { reports, stop } = watch(auth);
    expect(await reports.next()).toBe("none");
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, "secret-1");
    expect(user.email).toBe(email.toLowerCase());
    expect(user.uid).toMatch(/^[A-Za-z0-9]{28}$/);
    expect(user.emailVerified).toBe(false);
    expect(auth.currentUser).toBe(user);
    expect(await reports.next()).toBe(email.toLowerCase());
    await signOut(auth);
    expect(auth.currentUser).toBeNull();
    expect(await reports.next()).toBe("none");
    const again = await signInWithEmailAndPassword(auth, email, "secret-1");
    expect(again.user.uid).toBe(user.uid);
    expect(await reports.next()).toBe(email.toLowerCase());
    stop();
  });

  it.each([
    ["a wrong password", "auth/invalid-credential", "signIn"],
    ["an unknown address", "auth/invalid-credential", "signInUnknown"],
    ["a short password", "auth/weak-password", "signUpWeak"],
    ["a used address", "auth/email-already-in-use", "signUpTwice"],
    ["a malformed address", "auth/invalid-email", "signUpBadEmail"],
  ])("refuses %s with %s", async (_name, code, action) => {
    const auth = authWith();
    const email = newEmail();
    await createUserWithEmailAndPassword(auth, email, "secret-1");
    await signOut(auth);
    const attempts: Record<string, () => Promise<unknown>> = {
      signIn: () => signInWithEmailAndPassword(auth, email, "wrong-password"),
      signInUnknown: () => signInWithEmailAndPassword(auth, "nobody@example.org", "secret-1"),
      signUpWeak: () => createUserWithEmailAndPassword(auth, newEmail(), "abc"),
      signUpTwice: () => createUserWithEmailAndPassword(auth, email, "secret-2"),
      signUpBadEmail: () => createUserWithEmailAndPassword(auth, "no-at-sign", "secret-2"),
    };
    const error = await failureOf((attempts[action] as () => Promise<unknown>)());
    expect(error.code).toBe(code);
    expect(error.message.length).toBeGreaterThan(0);
    expect(auth.currentUser).toBeNull();
  });

  it("restores the session in a second app first, exactly once, before later changes", async () => {
    const store = new MemoryStore();
    const email = newEmail();
    await createUserWithEmailAndPassword(authWith(store), email, "secret-1");

    const restored = authWith(store);
    expect(restored.currentUser?.email).toBe(email.toLowerCase());
    const { reports, stop } = watch(restored);
    // A sign-out right after subscribing still comes second.
    const signedOut = signOut(restored);
    expect(await reports.next()).toBe(email.toLowerCase());
    expect(await reports.next()).toBe("none");
    await signedOut;
    await expect(reports.next(200)).rejects.toThrow(/timed out/);
    expect(authWith(store).currentUser).toBeNull();
    stop();
  });

  it("refreshes the ID token on demand and keeps working with the new one", async () => {
    const store = new MemoryStore();
    const auth = authWith(store);
    const { user } = await createUserWithEmailAndPassword(auth, newEmail(), "secret-1");
    const before = JSON.parse(String(store.getItem(`lyravine/session/${server.url}`)));
    const token = await user.getIdToken(true);
    const after = JSON.parse(String(store.getItem(`lyravine/session/${server.url}`)));
    expect(after.refreshToken).not.toBe(before.refreshToken);
    expect(after.idToken).toBe(token);
    const claims = JSON.parse(Buffer.from(token.split(".")[1] ?? "", "base64url").toString());
    expect(claims.sub).toBe(user.uid);
    expect(await user.getIdToken()).toBe(token);
    // The service takes the renewed token for a signed-in operation.
    await reload(user);
  });

  it("renews an expired ID token of a restored session before using it", async () => {
    const store = new MemoryStore();
    await createUserWithEmailAndPassword(authWith(store), newEmail(), "secret-1");
    const key = `lyravine/session/${server.url}`;
    const kept = JSON.parse(String(store.getItem(key)));
    store.setItem(key, JSON.stringify({ ...kept, expiresAt: Date.now() - 1000 }));

    const restored = authWith(store);
    await restored.currentUser?.getIdToken();
    const renewed = JSON.parse(String(store.getItem(key)));
    expect(renewed.refreshToken).not.toBe(kept.refreshToken);
    expect(renewed.expiresAt).toBeGreaterThan(Date.now() + 50 * 60 * 1000);
  });

  it("signs out when a refresh finds its refresh token revoked", async () => {
    const store = new MemoryStore();
    const auth = authWith(store);
    const email = newEmail();
    await createUserWithEmailAndPassword(auth, email, "secret-1");
    // A copy of the session kept elsewhere goes stale once the original rotates it.
    const stale = new MemoryStore();
    const key = `lyravine/session/${server.url}`;
    stale.setItem(key, String(store.getItem(key)));
    await auth.currentUser?.getIdToken(true);

    const staleAuth = authWith(stale);
    const { reports, stop } = watch(staleAuth);
    expect(await reports.next()).toBe(email.toLowerCase());
    const error = await failureOf((staleAuth.currentUser as User).getIdToken(true));
    expect(error.code).toBe("auth/user-token-expired");
    expect(staleAuth.currentUser).toBeNull();
    expect(stale.getItem(key)).toBeNull();
    expect(await reports.next()).toBe("none");
    stop();
  });

  it("changes e-mail and password, verifies the address and re-authenticates", async () => {
    const auth = authWith();
    const { user } = await createUserWithEmailAndPassword(auth, newEmail(), "secret-1");
    const email = newEmail().toLowerCase();
    await updateEmail(user, email);
    expect(user.email).toBe(email);
    await updatePassword(user, "secret-2");

    await sendEmailVerification(user);
    const outbox = join(server.dataDir, "outbox");
    const mails = readdirSync(outbox).map((name) => readFileSync(join(outbox, name), "utf8"));
    const mail = mails.find((text) => text.includes(email)) ?? "";
    const code = /verification code: (\S+)/.exec(mail)?.[1] ?? "";
    await applyActionCode(auth, code);
    expect(user.emailVerified).toBe(true);

    const wrong = EmailAuthProvider.credential(email, "secret-1");
    expect((await failureOf(reauthenticateWithCredential(user, wrong))).code).toBe(
      "auth/invalid-credential",
    );
    const other = EmailAuthProvider.credential("other@example.org", "secret-2");
    expect((await failureOf(reauthenticateWithCredential(user, other))).code).toBe(
      "auth/user-mismatch",
    );
    const right = EmailAuthProvider.credential(email, "secret-2");
    expect((await reauthenticateWithCredential(user, right)).user).toBe(user);

    await signOut(auth);
    await signInWithEmailAndPassword(auth, email, "secret-2");
  });

  it("deletes the account and signs out", async () => {
    const auth = authWith();
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, "secret-1");
    const { reports, stop } = watch(auth);
    expect(await reports.next()).toBe(email.toLowerCase());
    await deleteUser(user);
    expect(auth.currentUser).toBeNull();
    expect(await reports.next()).toBe("none");
    const error = await failureOf(signInWithEmailAndPassword(auth, email, "secret-1"));
    expect(error.code).toBe("auth/invalid-credential");
    stop();
  });
});
