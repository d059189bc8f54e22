import { pcm16FromBytes } from "./pcm";

// What the voice relay sends: JSON text messages and binary audio frames.

/** One speaker of a volume report: `level` from 0 (−60 dBFS or less) to 100 (0 dBFS). */
export interface SpeakerVolume {
  uid: string;
  voiceId: number;
  level: number;
}

export type RelayMessage =
  | { type: "joined"; partyId: string; uid: string; voiceId: number; sampleRate: number }
  | { type: "volume"; speakers: SpeakerVolume[] };

/** A speaker's frame as forwarded: who spoke, their frame number and the samples. */
export interface RemoteFrame {
  uid: string;
  frameNumber: number;
  pcm: Int16Array;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function speakerOf(value: unknown): SpeakerVolume | null {
  if (!isRecord(value)) return null;
  const { uid, voiceId, level } = value;
  if (typeof uid !== "string" || typeof voiceId !== "number" || typeof level !== "number") {
    return null;
  }
  return { uid, voiceId, level };
}

/** A text message of the relay, or null when it is none of the known ones. */
export function parseRelayMessage(text: string): RelayMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  if (value["type"] === "joined") {
    const { partyId, uid, voiceId, sampleRate } = value;
    if (typeof partyId !== "string" || typeof uid !== "string") return null;
    if (typeof voiceId !== "number" || typeof sampleRate !== "number") return null;
    return { type: "joined", partyId, uid, voiceId, sampleRate };
  }
  if (value["type"] === "volume" && Array.isArray(value["speakers"])) {
    const speakers = value["speakers"].map(speakerOf);
    if (speakers.some((speaker) => speaker === null)) return null;
    return { type: "volume", speakers: speakers as SpeakerVolume[] };
  }
  return null;
}

const kUidLengthBytes = 1;
const kFrameNumberBytes = 4;

/**
 * A forwarded frame: one byte n, n bytes of the speaker's uid (UTF-8), the frame number as an
 * unsigned little-endian 32-bit integer, then the PCM. Null when the message is too short.
 */
export function parseRemoteFrame(data: ArrayBuffer): RemoteFrame | null {
  const bytes = new Uint8Array(data);
  if (bytes.length < kUidLengthBytes) return null;
  const uidLength = bytes[0] ?? 0;
  const pcmOffset = kUidLengthBytes + uidLength + kFrameNumberBytes;
  if (bytes.length < pcmOffset) return null;
  const uid = new TextDecoder().decode(
    bytes.subarray(kUidLengthBytes, kUidLengthBytes + uidLength),
  );
  const view = new DataView(data);
  return {
    uid,
    frameNumber: view.getUint32(kUidLengthBytes + uidLength, true),
    pcm: pcm16FromBytes(new DataView(data, pcmOffset)),
  };
}
