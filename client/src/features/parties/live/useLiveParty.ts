import { useEffect, useEffectEvent, useRef, useState } from "react";

import { showNotice } from "../../../components/alerts";
import { partyAudio } from "../../../player/partyAudio";
import { isHostSide, type Party } from "../../../records/party";
import type { PartyParticipant } from "../../../records/partyParticipant";
import type { SongItem } from "../../../records/song";
import { listenToParty } from "../../../services/parties";
import {
  estimatePartyClock,
  kLocalClock,
  listenToFollowing,
  listenToParticipants,
  type ServiceClock,
  stopStream,
} from "../../../services/partyLive";
import { reloadAtRoot } from "../../../utils/pageReload";

import { currentSongOf } from "./nowPlaying";
import { usePartySongs } from "./usePartySongs";
import { usePartySync } from "./usePartySync";

export interface LiveParty {
  /** Null until the record has arrived, and while it does not exist. */
  party: Party | null;
  participants: PartyParticipant[];
  /** The signed-in user's participant record, null without one. */
  ownParticipant: PartyParticipant | null;
  /** The artist and the co-hosts, decided from the party record alone. */
  hostSide: boolean;
  /** The party's songs in queue order, missing ones left out. */
  songs: SongItem[];
  /** The song at `currentTrackIndex`; null when it is missing. */
  currentSong: SongItem | null;
  /** Whether the user follows the host, as the following record says now. */
  following: boolean;
  /** The service's clock as this client estimates it; null until estimated. */
  clock: ServiceClock | null;
  /**
   * The host side's "Stop Stream" after its confirmation: ends the party, says so, leaves the
   * voice channel and opens "/"; a failure is logged and nothing else happens.
   */
  endStream(): Promise<void>;
}

export interface LivePartyOptions {
  /** Leaves the party's voice channel (the party ended or its host stopped it). */
  leaveVoice(): void;
  /** Opens the start route inside the page, after the host stopped the stream. */
  openStart(): void;
}

function useServiceClock(): ServiceClock | null {
  const [clock, setClock] = useState<ServiceClock | null>(null);
  useEffect(() => {
    let current = true;
    estimatePartyClock().then(
      (estimated) => {
        if (current) setClock(estimated);
      },
      (error: unknown) => {
        console.error("❌ Service clock error:", error);
        if (current) setClock(kLocalClock);
      },
    );
    return () => {
      current = false;
    };
  }, []);
  return clock;
}

/**
 * The live party's data and shared playback: the party record, its participants, the user's
 * follow of the host and the songs, all followed while the view is open; the party's audio
 * follows the record. An ended party, also one ended before the view opened, is announced and
 * left: voice off, audio stopped, the page loaded again at its start.
 */
export function useLiveParty(
  partyId: string,
  uid: string | null,
  options: LivePartyOptions,
): LiveParty {
  const [party, setParty] = useState<Party | null>(null);
  const [participants, setParticipants] = useState<PartyParticipant[]>([]);
  const [following, setFollowing] = useState<{ key: string; value: boolean } | null>(null);
  const clock = useServiceClock();
  const shown = party?.id === partyId ? party : null;
  const songs = usePartySongs(shown);
  /** Set while this view's own "Stop Stream" ends the party, which it announces itself. */
  const stopping = useRef(false);
  const left = useRef(false);
  const leaveVoice = useEffectEvent(() => options.leaveVoice());

  useEffect(
    () =>
      listenToParty(partyId, setParty, (error) => console.error("❌ Party listener error:", error)),
    [partyId],
  );

  useEffect(
    () =>
      listenToParticipants(partyId, setParticipants, (error) =>
        console.error("❌ Participants listener error:", error),
      ),
    [partyId],
  );

  const artistID = shown?.artistID ?? null;
  const followKey = uid !== null && artistID !== null ? `${uid}/${artistID}` : null;
  useEffect(() => {
    if (uid === null || artistID === null) return;
    const key = `${uid}/${artistID}`;
    return listenToFollowing(
      uid,
      artistID,
      (value) => setFollowing({ key, value }),
      (error) => console.error("❌ Following listener error:", error),
    );
  }, [uid, artistID]);

  usePartySync(shown, songs, clock);

  useEffect(() => {
    if (shown?.status !== "ended" || stopping.current || left.current) return;
    left.current = true;
    showNotice("Stream has ended.");
    leaveVoice();
    partyAudio.stop();
    reloadAtRoot();
  }, [shown]);

  async function endStream(): Promise<void> {
    stopping.current = true;
    try {
      await stopStream(partyId);
    } catch (error) {
      stopping.current = false;
      console.error("❌ Stop stream error:", error);
      return;
    }
    left.current = true;
    showNotice("Stream stopped successfully");
    options.leaveVoice();
    options.openStart();
  }

  return {
    party: shown,
    participants,
    ownParticipant: participants.find((participant) => participant.id === uid) ?? null,
    hostSide: shown !== null && isHostSide(shown, uid),
    songs,
    currentSong: shown ? currentSongOf(shown, songs) : null,
    following: following?.key === followKey && following.value,
    clock,
    endStream,
  };
}
