import { useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { useAuth } from "../../../context/AuthContext";
import { usePausedWhile } from "../../../player/PlayerContext";
import { kLocalClock } from "../../../services/partyLive";
import { voiceService } from "../../../voice/appVoice";
import { PartyStage } from "../stage/PartyStage";
import { usePartyVoice } from "../stage/usePartyVoice";
import { VoiceControls } from "../stage/VoiceControls";

import { GuestControls } from "./GuestControls";
import { HostControls } from "./HostControls";
import { NowPlayingHeader } from "./NowPlayingHeader";
import { SongQueue } from "./SongQueue";
import { useLiveParty } from "./useLiveParty";
import { usePartyDucking } from "./usePartyDucking";
import "./LiveParty.css";

/**
 * A started listening party: everyone hears the party's song at the position its record
 * implies; the host side drives playback and ends the party, guests follow the host.
 */
export default function ListeningPartyLive() {
  const { partyId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [queueShown, setQueueShown] = useState(false);
  const live = useLiveParty(partyId, uid, {
    leaveVoice: () =>
      void voiceService.leave().catch((error: unknown) => console.error("❌ Voice error:", error)),
    openStart: () => void navigate("/"),
  });
  const { party, participants, currentSong } = live;
  usePartyVoice(party, participants, uid);
  usePartyDucking();
  usePausedWhile(party?.status !== "ended" && party?.playbackState === "playing");

  if (!party) {
    return (
      <div className="party-live">
        <p>Loading...</p>
      </div>
    );
  }

  return (
    <div className="party-live">
      <p className="party-live-count">{`${participants.length} listening`}</p>
      <PartyStage party={party} participants={participants} uid={uid} />
      {currentSong && (
        <NowPlayingHeader party={party} song={currentSong} clock={live.clock ?? kLocalClock} />
      )}
      <div className="party-live-controls">
        <div className="party-live-playback">
          {live.hostSide ? (
            <HostControls
              party={party}
              clock={live.clock ?? kLocalClock}
              queueShown={queueShown}
              onToggleQueue={() => setQueueShown((shown) => !shown)}
              onStopStream={() => void live.endStream()}
            />
          ) : (
            <GuestControls
              uid={uid}
              artistID={party.artistID}
              currentSong={currentSong}
              following={live.following}
            />
          )}
        </div>
        <VoiceControls party={party} participants={participants} uid={uid} />
      </div>
      {live.hostSide && queueShown && <SongQueue party={party} songs={live.songs} />}
    </div>
  );
}
