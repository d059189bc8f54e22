import { describe, expect, it } from "vitest";

import { parseRelayMessage, parseRemoteFrame } from "./relayMessages";

function frameBytes(uid: string, frameNumber: number, samples: number[]): ArrayBuffer {
  const name = new TextEncoder().encode(uid);
  const bytes = new Uint8Array(1 + name.length + 4 + samples.length * 2);
  const view = new DataView(bytes.buffer);
  bytes[0] = name.length;
  bytes.set(name, 1);
  view.setUint32(1 + name.length, frameNumber, true);
  samples.forEach((sample, i) => view.setInt16(1 + name.length + 4 + i * 2, sample, true));
  return bytes.buffer;
}

describe("forwarded frames", () => {
  // Uids of odd and even lengths put the samples at unaligned and aligned offsets.
  it.each(["abc", "ab", "Ärger🎵"])(
    "name the speaker %s, the frame number and the samples",
    (uid) => {
      const frame = parseRemoteFrame(frameBytes(uid, 0xfffffffe, [1, -1, 32767, -32768]));
      expect(frame?.uid).toBe(uid);
      expect(frame?.frameNumber).toBe(0xfffffffe);
      expect([...(frame?.pcm ?? [])]).toEqual([1, -1, 32767, -32768]);
    },
  );

  it.each([
    { name: "empty", bytes: new ArrayBuffer(0) },
    { name: "cut in the uid", bytes: Uint8Array.from([5, 97, 98]).buffer },
    { name: "cut in the frame number", bytes: Uint8Array.from([1, 97, 0, 0]).buffer },
  ])("are refused when $name", ({ bytes }) => {
    expect(parseRemoteFrame(bytes)).toBeNull();
  });
});

describe("text messages", () => {
  it.each([
    {
      text: '{"type":"joined","partyId":"p1","uid":"abc","voiceId":6354,"sampleRate":16000}',
      message: { type: "joined", partyId: "p1", uid: "abc", voiceId: 6354, sampleRate: 16000 },
    },
    {
      text: '{"type":"volume","speakers":[{"uid":"u1","voiceId":6354,"level":57}]}',
      message: { type: "volume", speakers: [{ uid: "u1", voiceId: 6354, level: 57 }] },
    },
    { text: '{"type":"volume","speakers":[]}', message: { type: "volume", speakers: [] } },
    { text: '{"type":"volume","speakers":[{"uid":"u1"}]}', message: null },
    { text: '{"type":"joined","partyId":"p1"}', message: null },
    { text: '{"type":"other"}', message: null },
    { text: "not json", message: null },
  ])("$text", ({ text, message }) => {
    expect(parseRelayMessage(text)).toEqual(message);
  });
});
