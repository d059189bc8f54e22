import { useEffect, useRef, useState } from "react";

import { uploadVoiceMemo, writeRecording } from "../../services/chats";
import { recordVoiceMemo } from "../../utils/voiceMemoRecorder";

import { orderedWrites } from "./orderedWrites";

// Every memo is this long; there is no control to stop earlier.
const kMemoLengthMs = 5000;

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

/**
 * Records a five-second memo in the conversation with `other`, uploads it and hands its address
 * to `send`. While it records, `recording` is true and the own recording flag is up; leaving the
 * view stops the recording, releases the microphone and takes the flag down. Nothing is sent
 * when the microphone is missing or refused or the upload fails.
 */
export function useVoiceMemo(
  me: string | null,
  other: string,
  send: (audioURL: string) => Promise<void>,
): { recording: boolean; record: () => void } {
  const [recording, setRecording] = useState(false);
  const leaving = useRef<AbortController | null>(null);
  // A second click before the view shows the first one's state must not record twice.
  const busy = useRef(false);

  useEffect(() => {
    const controller = new AbortController();
    leaving.current = controller;
    return () => controller.abort();
  }, [me, other]);

  async function recordAndSend(uid: string, signal: AbortSignal) {
    const write = orderedWrites("Error updating recording status:");
    let started = false;
    let memo: Blob;
    try {
      const recorded = await recordVoiceMemo(kMemoLengthMs, {
        signal,
        onStart: () => {
          started = true;
          write(() => writeRecording(uid, other, true));
        },
      });
      memo = recorded.blob;
    } catch (error) {
      if (!isAbort(error)) console.error("Error recording audio:", error);
      return;
    } finally {
      if (started) write(() => writeRecording(uid, other, false));
      busy.current = false;
      setRecording(false);
    }
    let audioURL: string;
    try {
      audioURL = await uploadVoiceMemo(memo, Date.now());
    } catch (error) {
      console.error("Error uploading voice memo:", error);
      return;
    }
    await send(audioURL);
  }

  function record() {
    const signal = leaving.current?.signal;
    if (busy.current || me === null || !signal || signal.aborted) return;
    busy.current = true;
    setRecording(true);
    void recordAndSend(me, signal);
  }

  return { recording, record };
}
