// The profile of an artist with 200 songs, 20 albums, 2,000 followers and 500 fans, opened by
// a signed-in fan: the time from opening "/user/{artist}" to the track list with all 200 rows,
// median of 20 runs, against the reads the page makes (the user record, both collections, the
// counts, the follow and support records), sent at once from the same page with the same
// session. The difference is the view's own work: ordering the songs and rendering the page.
//
// Usage: node bench/client/artist-profile.mjs BUILD_DIR
/* global document, fetch -- used by the functions run in the page */
import {
  alternatingMedians,
  fillWithOpenRules,
  printRatio,
  routeChangeMs,
  serverIn,
  sessionToken,
  signInPage,
  withBuiltClient,
} from "./support.mjs";

const kSongs = 200;
const kAlbums = 20;
const kFollowers = 2000;
const kFans = 500;
const kPremiumFans = 50;
const kArtist = { email: "profile-artist@bench.lyravine", password: "bench-password" };
const kViewer = { email: "profile-viewer@bench.lyravine", password: "bench-password" };

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

function paddedId(prefix, n) {
  return `${prefix}-${String(n).padStart(4, "0")}`;
}

/** The artist's records: [path segments, fields] pairs. */
function artistRecords(viewer, artist) {
  const since = Date.now() - 1000 * 24 * 3600 * 1000;
  const dayMs = 24 * 3600 * 1000;
  const records = [
    [
      ["users", artist],
      {
        uid: artist,
        email: kArtist.email,
        name: "Bench Artist",
        name_lower: "bench artist",
        username: "benchartist",
        username_lower: "benchartist",
        isArtist: true,
        artistName: "Bench Artist",
        artistName_lower: "bench artist",
        genre: "Pop",
        pushEnabled: false,
        allowsBookingRequests: true,
        createdAt: new Date(since),
        affiliateCode: null,
        pinnedSongs: [paddedId("song", 7), paddedId("song", 42)],
      },
    ],
  ];
  for (let n = 0; n < kAlbums; n++) {
    const id = paddedId("album", n);
    records.push([
      ["users", artist, "albums", id],
      {
        albumID: id,
        albumName: `Album ${n}`,
        artist: "Bench Artist",
        genre: "Pop",
        coverURL: "",
        owner: artist,
        songs: [],
        date_created: new Date(since + n * 10 * dayMs),
      },
    ]);
  }
  for (let n = 0; n < kSongs; n++) {
    const id = paddedId("song", n);
    const album = n % kAlbums;
    records.push([
      ["users", artist, "songs", id],
      {
        songID: id,
        title: `Song ${n}`,
        title_lower: `song ${n}`,
        artist: "Bench Artist",
        artist_lower: "bench artist",
        artistID: artist,
        album: `Album ${album}`,
        albumID: paddedId("album", album),
        isInAlbum: true,
        genre: "Pop",
        genre_lower: "pop",
        songURL: "",
        previewURL: "",
        coverURL: "",
        date_added: new Date(since + n * dayMs),
        streams: n,
        duration: 180,
      },
    ]);
  }
  for (let n = 0; n < kFollowers; n++) {
    const uid = paddedId("follower", n);
    records.push([["users", artist, "followers", uid], { uid, followed_at: new Date() }]);
  }
  for (let n = 0; n < kFans; n++) {
    records.push([
      ["users", artist, "fans", paddedId("fan", n)],
      { tier: n < kPremiumFans ? "premium" : "fan", became_at: new Date() },
    ]);
  }
  // The viewer follows and supports the artist, so the page reads both records as present.
  records.push(
    [["users", artist, "followers", viewer], { uid: viewer, followed_at: new Date() }],
    [["users", viewer, "following", artist], { uid: artist, followed_at: new Date() }],
    [["users", artist, "fans", viewer], { tier: "fan", became_at: new Date() }],
    [["users", viewer, "fan_of", artist], { tier: "fan" }],
  );
  return records;
}

// Follow and support records are the service's to write, so everything goes in while the rules
// are open. Answers the uids of the artist and the viewer.
async function fillProfile(dataDir) {
  const [viewer, artist] = await fillWithOpenRules(
    server,
    dataDir,
    [kViewer, kArtist],
    artistRecords,
  );
  return { artist, viewer };
}

function profileMs(page, artist) {
  return routeChangeMs(page, {
    hash: `#/user/${artist}`,
    missing: (rows) => {
      const shown = document.querySelectorAll(".artist-track-list > .artist-track").length;
      return shown === rows ? null : `${shown} of ${rows} rows`;
    },
    arg: kSongs,
  });
}

async function directReadsMs(page, { artist, viewer }) {
  return page.evaluate(
    async ({ owner, fan, songs, idToken }) => {
      const headers = { "Content-Type": "application/json", Authorization: `Bearer ${idToken}` };
      const answer = async (response) => {
        if (!response.ok) throw new Error(`${response.url}: ${response.status}`);
        return response.json();
      };
      const read = (path) => fetch(`/v1/documents/${path}`, { headers }).then(answer);
      const post = (route, collection, where) =>
        fetch(route, {
          method: "POST",
          headers,
          body: JSON.stringify({ query: where ? { collection, where } : { collection } }),
        }).then(answer);
      const start = performance.now();
      const [, ownSongs] = await Promise.all([
        read(`users/${owner}`),
        post("/v1/query", `users/${owner}/songs`),
        post("/v1/query", `users/${owner}/albums`),
        ...["fans", "fan_of", "followers", "following"].map((type) =>
          post("/v1/count", `users/${owner}/${type}`),
        ),
        read(`users/${owner}/fan_of/${owner}`),
        post("/v1/count", `users/${owner}/fans`, [
          { field: "tier", op: "==", value: "premium" },
        ]),
        read(`users/${fan}/following/${owner}`),
        read(`users/${fan}/fan_of/${owner}`),
      ]);
      if (ownSongs.documents.length !== songs) {
        throw new Error(`songs: ${ownSongs.documents.length}`);
      }
      return performance.now() - start;
    },
    { owner: artist, fan: viewer, songs: kSongs, idToken: await sessionToken(page) },
  );
}

await withBuiltClient("artist-profile", server, async ({ dataDir, browser, serve }) => {
  const uids = await fillProfile(dataDir);
  const service = await serve();
  const page = await browser.newPage();
  await signInPage(page, service.url, kViewer);
  const [viewMs, directMs] = await alternatingMedians(
    () => profileMs(page, uids.artist),
    () => directReadsMs(page, uids),
  );
  printRatio(`artist profile, ${kSongs} songs`, viewMs, "its reads at once", directMs, "≤ 1.3");
});
