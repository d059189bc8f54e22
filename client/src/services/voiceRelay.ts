import { type App, LyravineError } from "@lyravine/sdk";

import { app } from "../backend";
import { pcm16Bytes } from "../voice/pcm";
import { parseRelayMessage, parseRemoteFrame } from "../voice/relayMessages";
import type { VoiceLink, VoiceLinkEvents, VoiceRelay } from "../voice/voiceLink";

// The party voice channel over the service's relay, the WebSocket `/v1/voice`.

interface VoiceSocket {
  binaryType: string;
  readonly readyState: number;
  readonly bufferedAmount: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: { code: number; reason: string }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(data: string | Uint8Array): void;
  close(code?: number, reason?: string): void;
}

type VoiceSocketConstructor = new (url: string) => VoiceSocket;

const kOpen = 1;
const kNormalClosure = 1000;
/** A relay that has not admitted us by then is not going to. */
const kJoinTimeoutMs = 10_000;
/** About 250 ms of audio: beyond that the network is behind and newer audio matters more. */
const kMaxBufferedBytes = 8 * 1024;

// Told by its tag: a socket library may hand over buffers made in another realm.
function isArrayBuffer(data: unknown): data is ArrayBuffer {
  return Object.prototype.toString.call(data) === "[object ArrayBuffer]";
}

/** Joins channels through the service's WebSocket `/v1/voice`, as the signed-in user of `app`. */
export class RelayDialer implements VoiceRelay {
  constructor(private readonly app: App) {}

  async connect(channelId: string, token: string, events: VoiceLinkEvents): Promise<VoiceLink> {
    const idToken = await this.app.idToken();
    if (idToken === null) throw new LyravineError("unauthenticated", "nobody is signed in");
    const Socket = (globalThis as { WebSocket?: unknown }).WebSocket as
      VoiceSocketConstructor | undefined;
    if (!Socket) throw new LyravineError("failed-precondition", "no WebSocket in this runtime");
    const socket = new Socket(this.app.serviceUrl.replace(/^http/, "ws") + "/v1/voice");
    socket.binaryType = "arraybuffer";
    socket.onopen = () => {
      socket.send(JSON.stringify({ type: "auth", token: idToken }));
      socket.send(JSON.stringify({ type: "join", partyId: channelId, token }));
    };
    return new RelayLink(this.app, socket, events).joined;
  }
}

/** One socket to the relay, from the join on. */
class RelayLink implements VoiceLink {
  uid = "";
  voiceId = 0;
  /** Settles with this link once the relay admitted it, or with the relay's refusal. */
  readonly joined: Promise<VoiceLink>;
  private admitted = false;
  private closedByUs = false;
  private stopTokenUpdates = (): void => undefined;

  constructor(
    private readonly app: App,
    private readonly socket: VoiceSocket,
    private readonly events: VoiceLinkEvents,
  ) {
    this.joined = new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.close();
        reject(new LyravineError("voice/join-timeout", "the voice relay did not answer"));
      }, kJoinTimeoutMs);
      socket.onmessage = ({ data }) => {
        if (this.receive(data)) {
          clearTimeout(timer);
          resolve(this);
        }
      };
      // A failed socket always closes next; the close carries what is known about it.
      socket.onerror = () => undefined;
      socket.onclose = ({ reason }) => {
        clearTimeout(timer);
        this.stopTokenUpdates();
        if (this.closedByUs) return;
        const cause = reason || "voice/connection-lost";
        if (this.admitted) this.events.onClosed(cause);
        else reject(new LyravineError(cause, `the voice relay refused the join: ${cause}`));
      };
    });
  }

  sendAudio(frame: Int16Array): void {
    if (this.socket.readyState !== kOpen || this.socket.bufferedAmount > kMaxBufferedBytes) return;
    this.socket.send(pcm16Bytes(frame));
  }

  close(): void {
    this.closedByUs = true;
    this.stopTokenUpdates();
    this.socket.close(kNormalClosure);
  }

  // Hands audio and volume reports on once admitted; answers true for the admission itself.
  private receive(data: unknown): boolean {
    if (isArrayBuffer(data)) {
      const frame = parseRemoteFrame(data);
      if (this.admitted && frame) this.events.onFrame(frame);
      return false;
    }
    const message = typeof data === "string" ? parseRelayMessage(data) : null;
    if (message?.type === "volume" && this.admitted) this.events.onVolumes(message.speakers);
    if (message?.type !== "joined" || this.admitted) return false;
    this.admitted = true;
    this.uid = message.uid;
    this.voiceId = message.voiceId;
    // The relay takes a fresh ID token on the open socket before the last one expires.
    this.stopTokenUpdates = this.app.onIdTokenChange((fresh) => {
      if (fresh === null) {
        this.close();
        this.events.onClosed("unauthenticated");
      } else if (this.socket.readyState === kOpen) {
        this.socket.send(JSON.stringify({ type: "auth", token: fresh }));
      }
    });
    return true;
  }
}

/** The page's relay connection, as the signed-in user of the page's one service connection. */
export const voiceRelay: VoiceRelay = new RelayDialer(app);
