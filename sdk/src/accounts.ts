import type { App } from "./app.js";
import { type AuthObserver, AuthObservers } from "./auth_observers.js";
import { LyravineError } from "./errors.js";
import {
  SessionStore,
  type StoredSession,
  storedSessionOf,
  type UserInfo,
  type WireSession,
} from "./session_store.js";

/** ID tokens are renewed this long before they expire, so that no request carries a stale one. */
const kRefreshEarlyMs = 5 * 60 * 1000;

/** Refresh failures that mean the session is over; anything else (a lost network) keeps it. */
const kSessionEndingCodes = new Set([
  "auth/user-token-expired",
  "auth/user-disabled",
  "auth/invalid-id-token",
  "auth/invalid-credential",
  "invalid-argument",
]);

/** A signed-in account. Its fields follow the session; its methods act as that account. */
export class User {
  constructor(
    readonly auth: Auth,
    private info: UserInfo,
  ) {}

  get uid(): string {
    return this.info.uid;
  }

  get email(): string {
    return this.info.email;
  }

  get emailVerified(): boolean {
    return this.info.emailVerified;
  }

  /** A valid ID token of this user, renewed first when it is due or when forced. */
  getIdToken(forceRefresh = false): Promise<string> {
    return this.auth.idTokenOf(this, forceRefresh);
  }

  /** Takes the account facts of a newer session of the same account. */
  update(info: UserInfo): void {
    this.info = { ...info };
  }
}

export interface UserCredential {
  user: User;
}

/** The accounts service of one app: the session, its renewal and its observers. */
export class Auth {
  currentUser: User | null = null;
  private session: StoredSession | undefined;
  private readonly store: SessionStore;
  private readonly observers = new AuthObservers<User>();
  private refreshing: Promise<string> | undefined;
  private refreshTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(readonly app: App) {
    this.store = new SessionStore(app.persistence, app.serviceUrl);
    const restored = this.store.read();
    if (restored) this.adopt(restored);
    app.setIdTokenSource(async () => (this.currentUser ? this.idTokenOf(this.currentUser) : null));
  }

  onStateChanged(observer: AuthObserver<User>): () => void {
    return this.observers.add(observer, this.currentUser);
  }

  /** Sends an account operation; `idToken` identifies the caller of the signed-in ones. */
  async call(operation: string, body: object, idToken: string | null = null): Promise<unknown> {
    return this.app.send(`/auth/v1/${operation}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
      idToken,
    });
  }

  /** Starts a session, for a new user or the same one; only a new user is reported. */
  begin(wire: WireSession): User {
    const previous = this.currentUser;
    const user = this.adopt(storedSessionOf(wire));
    if (user !== previous) this.observers.report(user);
    return user;
  }

  /** Ends the session on this side only; the caller revokes it on the service when it can. */
  end(): StoredSession | undefined {
    const ended = this.session;
    clearTimeout(this.refreshTimer);
    this.session = undefined;
    this.refreshing = undefined;
    this.store.write(undefined);
    if (this.currentUser) {
      this.currentUser = null;
      this.app.announceIdToken(null);
      this.observers.report(null);
    }
    return ended;
  }

  /** Takes newer account facts of the signed-in user and keeps them with the session. */
  updateUser(info: UserInfo): void {
    if (!this.session || !this.currentUser || this.session.user.uid !== info.uid) return;
    this.session = { ...this.session, user: { ...info } };
    this.store.write(this.session);
    this.currentUser.update(info);
  }

  /** Takes a session kept by another instance of the app (a second tab) or by this one. */
  private adopt(session: StoredSession): User {
    const sameUser = this.currentUser?.uid === session.user.uid;
    this.session = session;
    this.store.write(session);
    if (sameUser && this.currentUser) {
      this.currentUser.update(session.user);
    } else {
      this.currentUser = new User(this, session.user);
    }
    this.app.announceIdToken(session.idToken);
    this.scheduleRefresh();
    return this.currentUser;
  }

  async idTokenOf(user: User, forceRefresh = false): Promise<string> {
    this.checkCurrent(user);
    const newer = this.newerStoredSession();
    if (newer) this.adopt(newer);
    const session = this.session;
    if (!session) throw new LyravineError("auth/no-current-user", "nobody is signed in");
    if (!forceRefresh && session.expiresAt - kRefreshEarlyMs > Date.now()) return session.idToken;
    this.refreshing ??= this.refresh(session).finally(() => (this.refreshing = undefined));
    return this.refreshing;
  }

  /** The kept session when another instance sharing the store renewed this one's since. */
  private newerStoredSession(): StoredSession | undefined {
    const stored = this.store.read();
    const current = this.session;
    const newer =
      stored !== undefined &&
      current !== undefined &&
      stored.user.uid === current.user.uid &&
      stored.refreshToken !== current.refreshToken;
    return newer ? stored : undefined;
  }

  /** Fails unless `user` is the one signed in: its operations need the current session. */
  checkCurrent(user: User): void {
    if (!this.currentUser) throw new LyravineError("auth/no-current-user", "nobody is signed in");
    if (this.currentUser.uid !== user.uid) {
      throw new LyravineError("auth/user-mismatch", `user ${user.uid} is not signed in here`);
    }
  }

  private async refresh(session: StoredSession): Promise<string> {
    let wire: WireSession;
    try {
      wire = (await this.call("refresh", { refreshToken: session.refreshToken })) as WireSession;
    } catch (error) {
      const ending = error instanceof LyravineError && kSessionEndingCodes.has(error.code);
      if (ending && this.session === session) {
        // Another instance sharing the store may have rotated the token first.
        const newer = this.newerStoredSession();
        if (newer) {
          this.adopt(newer);
          return newer.idToken;
        }
        this.end();
      }
      throw error;
    }
    if (this.session?.user.uid !== session.user.uid) {
      throw new LyravineError("auth/no-current-user", "the session ended during its renewal");
    }
    this.begin(wire);
    return wire.idToken;
  }

  private scheduleRefresh(): void {
    clearTimeout(this.refreshTimer);
    const session = this.session;
    if (!session) return;
    const delay = Math.max(0, session.expiresAt - kRefreshEarlyMs - Date.now());
    this.refreshTimer = setTimeout(() => {
      if (this.currentUser) this.idTokenOf(this.currentUser).catch(() => undefined);
    }, delay);
    // A pending renewal must not keep a Node program alive.
    (this.refreshTimer as { unref?: () => void }).unref?.();
  }
}

/** Answers the accounts service of the app, one per app; it restores the kept session. */
export function getAuth(app: App): Auth {
  return app.component("auth", () => new Auth(app));
}

/**
 * Reports the signed-in user now (the restored session, or null) and after every sign-in and
 * sign-out; the first report always comes first and exactly once.
 */
export function onAuthStateChanged(auth: Auth, next: AuthObserver<User>): () => void {
  return auth.onStateChanged(next);
}
