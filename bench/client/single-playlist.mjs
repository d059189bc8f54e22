// A playlist of 300 songs opened by its owner: the time from opening "/playlist/{id}" to the
// list with all 300 rows, median of 20 runs, against reading the 300 songs at once from the
// same page with the same session. The difference is the view's own work: reading the
// playlist and its owner first, and rendering the rows.
//
// Usage: node bench/client/single-playlist.mjs BUILD_DIR
/* global document -- used by the functions run in the page */
import {
  alternatingMedians,
  fillWithOpenRules,
  printRatio,
  routeChangeMs,
  serverIn,
  signInPage,
  songReadsMs,
  withBuiltClient,
} from "./support.mjs";

const kSongs = 300;
const kPlaylistId = "bench-playlist";
const kOwner = { email: "playlist-owner@bench.lyravine", password: "bench-password" };

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

const songIds = Array.from({ length: kSongs }, (_, n) => `song-${String(n).padStart(4, "0")}`);

/** The owner's record, the songs and both copies of the playlist: [path segments, fields]. */
function playlistRecords(owner) {
  const created = new Date();
  const playlist = {
    id: kPlaylistId,
    name: "Bench Playlist",
    createdAt: created,
    lastEdited: created,
    isShared: false,
    isPublic: false,
    songs: songIds,
  };
  return [
    [
      ["users", owner],
      { uid: owner, email: kOwner.email, name: "Bench Owner", isArtist: false, artistName: "" },
    ],
    ...songIds.map((id, n) => [
      ["songs", id],
      {
        songID: id,
        title: `Song ${n}`,
        title_lower: `song ${n}`,
        artist: `Artist ${n % 30}`,
        artist_lower: `artist ${n % 30}`,
        artistID: `artist-${n % 30}`,
        album: "",
        isInAlbum: false,
        genre: "Pop",
        genre_lower: "pop",
        songURL: "",
        previewURL: "",
        coverURL: "",
        date_added: created,
        streams: n,
      },
    ]),
    [["users", owner, "playlists", kPlaylistId], { ...playlist, owner }],
    [["playlists", kPlaylistId], { ...playlist, ownerUID: owner, members: [owner] }],
  ];
}

function playlistMs(page) {
  return routeChangeMs(page, {
    hash: `#/playlist/${kPlaylistId}`,
    missing: (rows) => {
      const shown = document.querySelectorAll(".playlist-songs > .playlist-song").length;
      return shown === rows ? null : `${shown} of ${rows} rows`;
    },
    arg: kSongs,
  });
}

await withBuiltClient("single-playlist", server, async ({ dataDir, browser, serve }) => {
  // Songs of other artists go in while the rules are open.
  await fillWithOpenRules(server, dataDir, [kOwner], playlistRecords);
  const service = await serve();
  const page = await browser.newPage();
  await signInPage(page, service.url, kOwner);
  const [viewMs, directMs] = await alternatingMedians(
    () => playlistMs(page),
    () => songReadsMs(page, songIds),
  );
  printRatio(
    `single playlist, ${kSongs} songs`,
    viewMs,
    `${kSongs} song reads at once`,
    directMs,
    "≤ 1.5",
  );
});
