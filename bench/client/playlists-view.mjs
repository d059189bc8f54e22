// The playlists of a user with 50 playlists of 6 songs each: the time from opening "/playlists"
// to the 50 collages with their four covers each, median of 20 runs, against reading the 200
// cover songs at once from the same page with the same session. The difference is the view's
// own work: listing the playlists first, and rendering the rows.
//
// Usage: node bench/client/playlists-view.mjs BUILD_DIR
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

const kPlaylists = 50;
const kSongsPerPlaylist = 6;
const kCovers = 4;
const kOwner = { email: "playlists-owner@bench.lyravine", password: "bench-password" };

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

function songId(playlist, position) {
  return `song-${String(playlist).padStart(2, "0")}-${position}`;
}

/** Each song its own cover, drawn in the page without a request, so collages can be told apart. */
function coverOf(id) {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"><title>${id}</title></svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

const playlistIds = Array.from({ length: kPlaylists }, (_, n) => `bench-playlist-${n}`);
const coverSongIds = playlistIds.flatMap((_, n) =>
  Array.from({ length: kCovers }, (__, position) => songId(n, position)),
);

/** The owner's record, the songs and both copies of each playlist: [path segments, fields]. */
function playlistRecords(owner) {
  const created = new Date();
  const records = [
    [
      ["users", owner],
      { uid: owner, email: kOwner.email, name: "Bench Owner", isArtist: false, artistName: "" },
    ],
  ];
  playlistIds.forEach((id, n) => {
    const songs = Array.from({ length: kSongsPerPlaylist }, (_, position) => songId(n, position));
    for (const song of songs) {
      records.push([
        ["songs", song],
        {
          songID: song,
          title: `Song ${song}`,
          title_lower: `song ${song}`,
          artist: "Bench Artist",
          artist_lower: "bench artist",
          artistID: "bench-artist",
          album: "",
          isInAlbum: false,
          genre: "Pop",
          genre_lower: "pop",
          songURL: "",
          previewURL: "",
          coverURL: coverOf(song),
          date_added: created,
          streams: 0,
        },
      ]);
    }
    const playlist = {
      id,
      name: `Playlist ${n}`,
      createdAt: created,
      lastEdited: created,
      isShared: false,
      isPublic: false,
      songs,
    };
    records.push(
      [["users", owner, "playlists", id], { ...playlist, owner }],
      [["playlists", id], { ...playlist, ownerUID: owner, members: [owner] }],
    );
  });
  return records;
}

function playlistsMs(page) {
  return routeChangeMs(page, {
    hash: "#/playlists",
    missing: ({ collages, covers }) => {
      const shown = [...document.querySelectorAll(".playlist-collage")];
      const complete =
        shown.length === collages &&
        shown.every((collage) => collage.querySelectorAll("img[src]").length === covers);
      if (complete) return null;
      const coversShown = document.querySelectorAll(".playlist-collage img[src]").length;
      return `${coversShown} of ${collages * covers} covers`;
    },
    arg: { collages: kPlaylists, covers: kCovers },
    // Covers count once their address is set.
    watch: { attributes: true },
  });
}

await withBuiltClient("playlists-view", server, async ({ dataDir, browser, serve }) => {
  // Songs of another artist go in while the rules are open.
  await fillWithOpenRules(server, dataDir, [kOwner], playlistRecords);
  const service = await serve();
  const page = await browser.newPage();
  await signInPage(page, service.url, kOwner);
  const [viewMs, directMs] = await alternatingMedians(
    () => playlistsMs(page),
    () => songReadsMs(page, coverSongIds),
  );
  printRatio(
    `playlists view, ${kPlaylists} playlists`,
    viewMs,
    `${coverSongIds.length} cover song reads at once`,
    directMs,
    "≤ 2",
  );
});
