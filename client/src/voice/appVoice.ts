import { voiceRelay } from "../services/voiceRelay";

import { BrowserVoiceAudio } from "./BrowserVoiceAudio";
import { VoiceService } from "./VoiceService";

/** The application's one voice connection, over the service's relay and the page's audio. */
export const voiceService = new VoiceService({
  appId: import.meta.env.VITE_VOICE_APP_ID ?? "",
  relay: voiceRelay,
  audio: new BrowserVoiceAudio(),
});
