import { kDefaultGenre } from "../../records/genres";
import type { SongCredits } from "../../records/song";

/** Audio files may be at most 20 MiB; a file of exactly that size is accepted. */
export const kMaxAudioBytes = 20 * 1024 * 1024;

export const kAudioTooLarge = "File must be under 20MB";

/**
 * The credits form shared by the single-song and the album-song upload: the record's credit
 * fields, with the lyrics held as a switch and raw text until submit.
 */
export interface SongForm extends Omit<SongCredits, "lyrics"> {
  artist: string;
  title: string;
  /** Single songs only: the optional album text. */
  album: string;
  genre: string;
  lyricsOn: boolean;
  lyrics: string;
}

export type SongFormPatch = Partial<SongForm>;

/** The single-song form as it opens, or after a successful upload. */
export function emptySongForm(artist: string): SongForm {
  return {
    artist,
    featured: false,
    featuredArtists: "",
    title: "",
    album: "",
    genre: kDefaultGenre,
    writtenBy: "",
    producedBy: "",
    samplesUsed: false,
    usedSamples: "",
    copyrightsDeclared: false,
    freeForAll: false,
    explicit: false,
    lyricsOn: false,
    lyrics: "",
  };
}

/** The album-song form as it opens: the list stays a list until the field is typed into. */
export function emptyAlbumSongForm(artist: string, genre: string): SongForm {
  return { ...emptySongForm(artist), featuredArtists: [], genre: genre || kDefaultGenre };
}

/**
 * After an album song, the next one starts with the same credits and lyrics: only the title,
 * the sample fields and the two declarations are cleared.
 */
export function nextAlbumSongForm(previous: SongForm): SongForm {
  return {
    ...previous,
    title: "",
    usedSamples: "",
    samplesUsed: false,
    copyrightsDeclared: false,
    freeForAll: false,
  };
}

/** The record fields a song form decides; files, ids and album data come from elsewhere. */
export function creditsOf(form: SongForm) {
  return {
    artist: form.artist,
    title: form.title,
    genre: form.genre,
    featured: form.featured,
    featuredArtists: form.featuredArtists,
    writtenBy: form.writtenBy,
    producedBy: form.producedBy,
    samplesUsed: form.samplesUsed,
    usedSamples: form.usedSamples,
    copyrightsDeclared: form.copyrightsDeclared,
    freeForAll: form.freeForAll,
    explicit: form.explicit,
    lyrics: form.lyricsOn ? form.lyrics : null,
  };
}

export function isAudioTooLarge(file: Blob): boolean {
  return file.size > kMaxAudioBytes;
}
