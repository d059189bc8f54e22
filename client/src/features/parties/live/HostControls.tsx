import { askUser } from "../../../components/alerts";
import type { Party } from "../../../records/party";
import {
  pausePlayback,
  playTrack,
  resumePlayback,
  type ServiceClock,
  startPlayback,
} from "../../../services/partyLive";

import {
  nextTrackIndex,
  playbackToggleLabel,
  playbackToggleOf,
  previousTrackIndex,
} from "./hostPlayback";

interface HostControlsProps {
  party: Party;
  clock: ServiceClock;
  queueShown: boolean;
  onToggleQueue(): void;
  /** Ends the party once the host has confirmed. */
  onStopStream(): void;
}

// Failed playback writes are only logged: the record stays as it was and every client follows it.
function logged(write: Promise<void>): void {
  write.catch((error: unknown) => console.error("❌ Playback update error:", error));
}

/** The host side's playback controls: the toggle, next, previous, the queue and the end. */
export function HostControls({
  party,
  clock,
  queueShown,
  onToggleQueue,
  onStopStream,
}: HostControlsProps) {
  function togglePlayback() {
    const toggle = playbackToggleOf(party, clock.now());
    if (toggle.kind === "pause") logged(pausePlayback(party.id));
    else if (toggle.kind === "resume") logged(resumePlayback(party.id, toggle.trackStartedAtMs));
    else logged(startPlayback(party.id));
  }

  function playNext() {
    const next = nextTrackIndex(party);
    if (next !== null) logged(playTrack(party.id, next));
  }

  function stop() {
    if (askUser("Do you really want to stop the stream?")) onStopStream();
  }

  return (
    <>
      <button type="button" onClick={togglePlayback}>
        {playbackToggleLabel(party.playbackState)}
      </button>
      <button type="button" onClick={playNext}>
        Next Song
      </button>
      <button type="button" onClick={() => logged(playTrack(party.id, previousTrackIndex(party)))}>
        Previous Song
      </button>
      <button type="button" onClick={onToggleQueue}>
        {queueShown ? "Hide Songs" : "Show Songs"}
      </button>
      <button type="button" className="party-live-stop" onClick={stop}>
        Stop Stream
      </button>
    </>
  );
}
