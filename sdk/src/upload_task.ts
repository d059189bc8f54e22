import { LyravineError } from "./errors.js";
import { type FullMetadata, metadataOf, type StorageReference, type WireObject } from "./files.js";

export type TaskState = "running" | "paused" | "success" | "canceled" | "error";

export interface UploadTaskSnapshot {
  bytesTransferred: number;
  totalBytes: number;
  state: TaskState;
  ref: StorageReference;
  task: UploadTask;
  /** The stored object's description, once the upload succeeded. */
  metadata: FullMetadata | null;
}

export interface TaskObserver {
  next?: ((snapshot: UploadTaskSnapshot) => void) | null;
  error?: ((error: LyravineError) => void) | null;
  complete?: (() => void) | null;
}

/** The service's account of an upload session. */
interface WireProgress {
  uploadId: string;
  received: number;
  done: boolean;
  object?: WireObject;
}

/** Bytes per chunk: small enough for steady progress, well under the service's 8 MiB. */
export const kUploadChunkBytes = 1024 * 1024;
/** A dropped connection is retried this many times, waiting twice as long each time. */
const kMaxRetries = 6;
const kFirstRetryDelayMs = 100;

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * An upload in chunks through a session of the service. Each chunk names its offset; after a
 * dropped connection or a refused offset the task asks the service how much it holds and
 * goes on from there. A session the service no longer knows starts over with a new one.
 */
export class UploadTask {
  private state: TaskState = "running";
  private transferred = 0;
  private uploadId: string | undefined;
  private metadata: FullMetadata | null = null;
  private looping = false;
  private inFlight: AbortController | undefined;
  private readonly observers = new Set<TaskObserver>();
  private readonly outcome: Promise<UploadTaskSnapshot>;
  private settle!: { resolve: (s: UploadTaskSnapshot) => void; reject: (e: unknown) => void };

  constructor(
    private readonly reference: StorageReference,
    private readonly data: Blob,
    private readonly contentType: string,
  ) {
    this.outcome = new Promise((resolve, reject) => (this.settle = { resolve, reject }));
    // The outcome is also reported to observers; a task nobody awaits must not fail the page.
    this.outcome.catch(() => undefined);
    void this.run();
  }

  get snapshot(): UploadTaskSnapshot {
    return {
      bytesTransferred: this.transferred,
      totalBytes: this.data.size,
      state: this.state,
      ref: this.reference,
      task: this,
      metadata: this.metadata,
    };
  }

  /** Observes progress; answers a function that stops observing. */
  on(
    event: "state_changed",
    nextOrObserver?: TaskObserver | ((snapshot: UploadTaskSnapshot) => void) | null,
    error?: ((error: LyravineError) => void) | null,
    complete?: (() => void) | null,
  ): () => void {
    if (event !== "state_changed") {
      throw new LyravineError("invalid-argument", `unknown upload event "${String(event)}"`);
    }
    const observer: TaskObserver =
      typeof nextOrObserver === "function" || nextOrObserver == null
        ? { next: nextOrObserver ?? null, error: error ?? null, complete: complete ?? null }
        : nextOrObserver;
    this.observers.add(observer);
    this.outcome.then(
      () => this.observers.has(observer) && observer.complete?.(),
      (cause: LyravineError) => this.observers.has(observer) && observer.error?.(cause),
    );
    return () => this.observers.delete(observer);
  }

  /** Stops after the chunk on the wire; answers whether the task was running. */
  pause(): boolean {
    if (this.state !== "running") return false;
    this.changeState("paused");
    return true;
  }

  resume(): boolean {
    if (this.state !== "paused") return false;
    this.changeState("running");
    void this.run();
    return true;
  }

  /** Gives up the upload; the task fails with `canceled`. */
  cancel(): boolean {
    if (this.state !== "running" && this.state !== "paused") return false;
    this.changeState("canceled");
    this.inFlight?.abort();
    this.settle.reject(new LyravineError("canceled", "the upload was canceled"));
    return true;
  }

  then<A = UploadTaskSnapshot, B = never>(
    onFulfilled?: ((snapshot: UploadTaskSnapshot) => A | PromiseLike<A>) | null,
    onRejected?: ((error: unknown) => B | PromiseLike<B>) | null,
  ): Promise<A | B> {
    return this.outcome.then(onFulfilled, onRejected);
  }

  catch<B = never>(
    onRejected?: ((error: unknown) => B | PromiseLike<B>) | null,
  ): Promise<B | UploadTaskSnapshot> {
    return this.outcome.catch(onRejected);
  }

  private async run(): Promise<void> {
    if (this.looping) return;
    this.looping = true;
    try {
      while (this.state === "running" && this.metadata === null) {
        await this.withRetries(() => this.step());
      }
      if (this.state === "running") {
        this.changeState("success");
        this.settle.resolve(this.snapshot);
      }
    } catch (error) {
      if (this.state === "running" || this.state === "paused") {
        this.changeState("error");
        this.settle.reject(error);
      }
    } finally {
      this.looping = false;
    }
  }

  /** Opens the session, or sends the next chunk from where the service stands. */
  private async step(): Promise<void> {
    if (this.uploadId === undefined) {
      this.take(
        await this.post("/files/v1/uploads", {
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({
            path: this.reference.fullPath,
            contentType: this.contentType,
            size: this.data.size,
          }),
        }),
      );
      return;
    }
    const end = Math.min(this.data.size, this.transferred + kUploadChunkBytes);
    const route = `/files/v1/uploads/${encodeURIComponent(this.uploadId)}?offset=${this.transferred}`;
    this.take(await this.post(route, { body: this.data.slice(this.transferred, end) }));
  }

  /** Retries a step after a dropped connection or a refused offset, from the stored offset. */
  private async withRetries(step: () => Promise<void>): Promise<void> {
    for (let retry = 0; ; retry++) {
      try {
        return await step();
      } catch (error) {
        const code = error instanceof LyravineError ? error.code : "";
        const retryable = code === "unavailable" || code === "failed-precondition";
        if (!retryable || retry >= kMaxRetries || this.state !== "running") throw error;
        await sleep(kFirstRetryDelayMs * 2 ** retry);
        // A pause or a cancel during the wait leaves the next step to the loop.
        if (this.state !== "running") return;
        if (this.uploadId !== undefined) await this.resync();
      }
    }
  }

  private async resync(): Promise<void> {
    const app = this.reference.storage.app;
    const route = `/files/v1/uploads/${encodeURIComponent(this.uploadId ?? "")}`;
    try {
      this.take((await app.send(route, { method: "GET" })) as WireProgress);
    } catch (error) {
      const code = error instanceof LyravineError ? error.code : "";
      if (code === "not-found") {
        // The session is gone: it expired, or it finished and the answer was lost. Start over.
        this.uploadId = undefined;
        this.transferred = 0;
        return;
      }
      // Still unreachable: the next attempt of the step finds out again and counts it.
      if (code !== "unavailable") throw error;
    }
  }

  private async post(
    route: string,
    init: { headers?: Record<string, string>; body: BodyInit },
  ): Promise<WireProgress> {
    this.inFlight = new AbortController();
    try {
      const app = this.reference.storage.app;
      return (await app.send(route, {
        method: "POST",
        ...init,
        signal: this.inFlight.signal,
      })) as WireProgress;
    } finally {
      this.inFlight = undefined;
    }
  }

  private take(progress: WireProgress): void {
    this.uploadId = progress.uploadId;
    this.transferred = progress.received;
    if (progress.done && progress.object) this.metadata = metadataOf(progress.object);
    if (this.state === "running" || this.state === "paused") this.notify();
  }

  private changeState(state: TaskState): void {
    this.state = state;
    this.notify();
  }

  private notify(): void {
    const snapshot = this.snapshot;
    for (const observer of [...this.observers]) {
      // An observer's failure is the page's bug; it must not fail the upload.
      try {
        observer.next?.(snapshot);
      } catch (error) {
        console.error("[lyravine] an upload observer failed:", error);
      }
    }
  }
}
