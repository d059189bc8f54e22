import { useState } from "react";

import type { SongItem } from "../../records/song";
import { type HubConfig, kDefaultHubConfig, nextHubConfig } from "../models/hubConfig";
import { listenToEarlyAccessSong } from "../services/earlyAccess";
import { listenToExclusiveSongs } from "../services/exclusiveSongs";
import { listenToHubConfig } from "../services/hubConfig";
import { listenToPremiumFanCount } from "../services/premiumFans";

import { useLiveValue } from "./useLiveValue";

/** The hub's configuration as shown: stored values replace the shown ones only when set. */
export function useHubConfig(artistId: string): HubConfig {
  return useLiveValue(
    artistId,
    kDefaultHubConfig,
    "❌ Hub config listener failed:",
    (onValue, onError) => {
      let shown = kDefaultHubConfig;
      return listenToHubConfig(
        artistId,
        (stored) => {
          shown = nextHubConfig(shown, stored);
          onValue(shown);
        },
        onError,
      );
    },
  );
}

/** The number of the artist's premium fans, live. */
export function usePremiumFanCount(artistId: string): number {
  return useLiveValue(artistId, 0, "❌ Member count listener failed:", (onValue, onError) =>
    listenToPremiumFanCount(artistId, onValue, onError),
  );
}

/** The early-access song at the moment the view opened; null without one. */
export function useEarlyAccessSong(artistId: string): SongItem | null {
  const [openedAt] = useState(Date.now);
  return useLiveValue<SongItem | null>(
    `${artistId}@${openedAt}`,
    null,
    "❌ Early access listener failed:",
    (onValue, onError) => listenToEarlyAccessSong(artistId, openedAt, onValue, onError),
  );
}

/** The artist's exclusive songs, newest first, live. */
export function useExclusiveSongs(artistId: string): SongItem[] {
  return useLiveValue<SongItem[]>(
    artistId,
    [],
    "❌ Exclusive songs listener failed:",
    (onValue, onError) => listenToExclusiveSongs(artistId, onValue, onError),
  );
}
