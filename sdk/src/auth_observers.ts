/** Receives the signed-in user, or null, on every sign-in and sign-out. */
export type AuthObserver<T> = (user: T | null) => void;

/**
 * Delivers reports to each observer in order, one after the other and never during the call
 * that caused them: the first report of an observer is the state when it subscribed, so a
 * page always learns the restored session before any later change.
 */
export class AuthObservers<T> {
  private readonly chains = new Map<symbol, { observer: AuthObserver<T>; tail: Promise<void> }>();

  add(observer: AuthObserver<T>, current: T | null): () => void {
    const key = Symbol("observer");
    this.chains.set(key, { observer, tail: Promise.resolve() });
    this.deliver(key, current);
    return () => this.chains.delete(key);
  }

  report(user: T | null): void {
    for (const key of this.chains.keys()) this.deliver(key, user);
  }

  private deliver(key: symbol, user: T | null): void {
    const chain = this.chains.get(key);
    if (!chain) return;
    chain.tail = chain.tail.then(() => {
      if (!this.chains.has(key)) return;
      try {
        chain.observer(user);
      } catch (error) {
        console.error("[lyravine] an auth state observer failed:", error);
      }
    });
  }
}
