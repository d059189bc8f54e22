import { useCallback, useEffect, useRef, useState } from "react";

import type { ConcertSort, GeoPoint, NearbyConcert } from "../../records/concert";
import { fetchConcertsNearby } from "../../services/concerts";

export const kMinRadiusKm = 5;
export const kMaxRadiusKm = 200;
const kStartRadiusKm = 50;

/** The nearby-concerts section: its controls' values, the device position and the list. */
export interface NearbyConcertsState {
  /** The device's position; null until it answers, and for good when it refused. */
  position: GeoPoint | null;
  radiusKm: number;
  setRadiusKm(radiusKm: number): void;
  sort: ConcertSort;
  setSort(sort: ConcertSort): void;
  /** Selected genres, in the order selected; none means every genre. */
  genres: readonly string[];
  toggleGenre(genre: string): void;
  concerts: readonly NearbyConcert[];
}

/** Asks the device once for its position (high accuracy); null when refused or failed. */
function useDevicePosition(): GeoPoint | null {
  const [position, setPosition] = useState<GeoPoint | null>(null);
  useEffect(() => {
    let current = true;
    const geolocation = navigator.geolocation as Geolocation | undefined;
    if (!geolocation) {
      console.warn("⚠️ Location lookup failed:", "this device offers no geolocation");
      return;
    }
    geolocation.getCurrentPosition(
      ({ coords }) => {
        if (current) setPosition({ latitude: coords.latitude, longitude: coords.longitude });
      },
      (failure) => console.warn("⚠️ Location lookup failed:", failure.message),
      { enableHighAccuracy: true },
    );
    return () => {
      current = false;
    };
  }, []);
  return position;
}

/**
 * State of the nearby-concerts section. Loads once the position is known and again on every
 * change of radius, genres or sort; only the latest load is shown, and a failed load leaves
 * the list as it was.
 */
export function useNearbyConcerts(): NearbyConcertsState {
  const position = useDevicePosition();
  const [radiusKm, setRadius] = useState(kStartRadiusKm);
  const [sort, setSort] = useState<ConcertSort>("distance");
  const [genres, setGenres] = useState<readonly string[]>([]);
  const [concerts, setConcerts] = useState<readonly NearbyConcert[]>([]);
  const latestLoad = useRef(0);

  useEffect(() => {
    if (position === null) return;
    latestLoad.current += 1;
    const load = latestLoad.current;
    fetchConcertsNearby({ center: position, radiusKm, genres, sort }).then(
      (found) => {
        if (load === latestLoad.current) setConcerts(found);
      },
      (failure: unknown) => console.error("❌ Nearby concerts could not be loaded:", failure),
    );
  }, [position, radiusKm, genres, sort]);

  // A load that outlives the view must not set its state.
  useEffect(
    () => () => {
      latestLoad.current += 1;
    },
    [],
  );

  const setRadiusKm = useCallback((next: number) => {
    setRadius(Math.min(kMaxRadiusKm, Math.max(kMinRadiusKm, Math.round(next))));
  }, []);

  const toggleGenre = useCallback((genre: string) => {
    setGenres((selected) =>
      selected.includes(genre) ? selected.filter((entry) => entry !== genre) : [...selected, genre],
    );
  }, []);

  return { position, radiusKm, setRadiusKm, sort, setSort, genres, toggleGenre, concerts };
}
