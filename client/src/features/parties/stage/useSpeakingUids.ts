import { useEffect, useState } from "react";

import type { SpeakerVolume } from "../../../voice/relayMessages";
import type { VoiceService } from "../../../voice/VoiceService";

/** About −45 dBFS: louder than a quiet room through an open microphone. */
export const kSpeakingLevel = 25;

/** The uids a volume report names as speaking now. */
export function speakingUids(speakers: readonly SpeakerVolume[]): ReadonlySet<string> {
  return new Set(
    speakers.filter((speaker) => speaker.level >= kSpeakingLevel).map((speaker) => speaker.uid),
  );
}

/** Who is speaking in the voice channel, after the relay's latest volume report. */
export function useSpeakingUids(voice: VoiceService): ReadonlySet<string> {
  const [speaking, setSpeaking] = useState<ReadonlySet<string>>(() => new Set());
  useEffect(() => voice.onVolumes((speakers) => setSpeaking(speakingUids(speakers))), [voice]);
  return speaking;
}
