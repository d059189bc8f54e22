import { lazy, Suspense } from "react";
import { Route, Routes } from "react-router-dom";

import { kInnerCircleRoutes } from "../innerCircle/innerCircle.routes";
import { AuthenticatedLayout } from "../layout/AuthenticatedLayout";

import { HomeRedirect, RequireAuth } from "./guards";

// Each view is its own chunk, so the first load carries only the shell.
const Login = lazy(() => import("../features/auth/Login"));
const Register = lazy(() => import("../features/auth/Register"));
const Feed = lazy(() => import("../features/feed/Feed"));
const WelcomeArtist = lazy(() => import("../features/artistWelcome/WelcomeArtist"));
const StripeSuccess = lazy(() => import("../features/payments/StripeSuccess"));
const Notifications = lazy(() => import("../features/notifications/Notifications"));
const SingleNotifications = lazy(() => import("../features/notifications/SingleNotifications"));
const FanOfBroadcasts = lazy(() => import("../features/broadcasts/FanOfBroadcasts"));
const ArtistConnections = lazy(() => import("../features/connections/ArtistConnections"));
const Dashboard = lazy(() => import("../features/dashboard/Dashboard"));
const TopSongs = lazy(() => import("../features/artistDashboard/TopSongs"));
const Song = lazy(() => import("../features/song/Song"));
const SingleAlbum = lazy(() => import("../features/album/SingleAlbum"));
const UploadWrapper = lazy(() => import("../features/upload/UploadWrapper"));
const UploadNextSongWrapper = lazy(() => import("../features/upload/UploadNextSongWrapper"));
const Playlists = lazy(() => import("../features/playlists/Playlists"));
const SinglePlaylist = lazy(() => import("../features/playlists/SinglePlaylist"));
const FavoriteSongs = lazy(() => import("../features/playlists/FavoriteSongs"));
const Profile = lazy(() => import("../features/profile/Profile"));
const ArtistProfile = lazy(() => import("../features/artistProfile/ArtistProfile"));
const CreditsPage = lazy(() => import("../features/credits/CreditsPage"));
const TourDates = lazy(() => import("../features/tours/TourDates"));
const ArtistTourDates = lazy(() => import("../features/tours/ArtistTourDates"));
const BookingRequestOverview = lazy(() => import("../features/bookings/BookingRequestOverview"));
const ArtistMerch = lazy(() => import("../features/merch/ArtistMerch"));
const MyMerch = lazy(() => import("../features/merch/MyMerch"));
const MerchDetail = lazy(() => import("../features/merch/MerchDetail"));
const UploadMerch = lazy(() => import("../features/merch/UploadMerch"));
const Explore = lazy(() => import("../features/explore/Explore"));
const GenreView = lazy(() => import("../features/genre/GenreView"));
const SingleChartsView = lazy(() => import("../features/charts/SingleChartsView"));
const ConcertDetail = lazy(() => import("../features/concerts/ConcertDetail"));
const CommunityOverview = lazy(() => import("../features/community/CommunityOverview"));
const SwipeUserPage = lazy(() => import("../features/community/SwipeUserPage"));
const CreateCommunityProfile = lazy(() => import("../features/community/CreateCommunityProfile"));
const MatchesOverview = lazy(() => import("../features/chats/MatchesOverview"));
const ChatsOverview = lazy(() => import("../features/chats/ChatsOverview"));
const ChatView = lazy(() => import("../features/chats/ChatView"));
const BeatsOverview = lazy(() => import("../features/beats/BeatsOverview"));
const UploadBeat = lazy(() => import("../features/beats/UploadBeat"));
const RequestOverviewPage = lazy(() => import("../features/beats/RequestOverviewPage"));
const ListeningPartyOverview = lazy(() => import("../features/parties/ListeningPartyOverview"));
const CreateListeningParty = lazy(() => import("../features/parties/CreateListeningParty"));
const ListeningPartyPreview = lazy(() => import("../features/parties/ListeningPartyPreview"));
const ListeningPartyLive = lazy(() => import("../features/parties/live/ListeningPartyLive"));

// The community area: signed-in users only. The router ranks fixed segments above
// "/communities/:category", so "matches", "chats" and "beats" never open a swipe view.
const kCommunityRoutes = [
  { path: "/communities", view: <CommunityOverview /> },
  { path: "/communities/matches", view: <MatchesOverview /> },
  { path: "/communities/chats", view: <ChatsOverview /> },
  { path: "/communities/chat/:id", view: <ChatView /> },
  { path: "/communities/beats", view: <BeatsOverview /> },
  { path: "/communities/create/:category", view: <CreateCommunityProfile /> },
  { path: "/communities/:category", view: <SwipeUserPage /> },
  { path: "/upload-beat", view: <UploadBeat /> },
  { path: "/beat/:beatID/requests", view: <RequestOverviewPage /> },
];

// Listening parties: signed-in users only.
const kPartyRoutes = [
  { path: "/parties", view: <ListeningPartyOverview /> },
  { path: "/create-party", view: <CreateListeningParty /> },
  { path: "/party/:partyId", view: <ListeningPartyPreview /> },
  { path: "/party/:partyId/live", view: <ListeningPartyLive /> },
];

export function AppRoutes() {
  return (
    <Suspense fallback={null}>
      <Routes>
        <Route path="/" element={<HomeRedirect />} />
        <Route path="/login" element={<Login />} />
        <Route path="/register" element={<Register />} />
        <Route element={<AuthenticatedLayout />}>
          <Route
            path="/feed"
            element={
              <RequireAuth>
                <Feed />
              </RequireAuth>
            }
          />
          <Route
            path="/welcome-artist"
            element={
              <RequireAuth>
                <WelcomeArtist />
              </RequireAuth>
            }
          />
          <Route
            path="/artist-dashboard"
            element={
              <RequireAuth>
                <TopSongs />
              </RequireAuth>
            }
          />
          <Route path="/success" element={<StripeSuccess />} />
          <Route path="/stripe-success" element={<StripeSuccess />} />
          <Route
            path="/notifications"
            element={
              <RequireAuth>
                <Notifications />
              </RequireAuth>
            }
          />
          <Route
            path="/notifications/:tag"
            element={
              <RequireAuth>
                <SingleNotifications />
              </RequireAuth>
            }
          />
          <Route
            path="/broadcasts"
            element={
              <RequireAuth>
                <FanOfBroadcasts />
              </RequireAuth>
            }
          />
          <Route path="connections/:id/:type" element={<ArtistConnections />} />
          <Route path="/song/:songId" element={<Song />} />
          <Route path="/album/:albumId" element={<SingleAlbum />} />
          <Route
            path="/upload"
            element={
              <RequireAuth>
                <UploadWrapper />
              </RequireAuth>
            }
          />
          <Route
            path="/upload-album/:albumID/add-song"
            element={
              <RequireAuth>
                <UploadNextSongWrapper />
              </RequireAuth>
            }
          />
          <Route path="/dashboard" element={<Dashboard />} />
          <Route
            path="/playlists"
            element={
              <RequireAuth>
                <Playlists />
              </RequireAuth>
            }
          />
          <Route path="/playlist/:playlistId" element={<SinglePlaylist />} />
          <Route path="/favorites" element={<FavoriteSongs />} />
          <Route
            path="/profile"
            element={
              <RequireAuth>
                <Profile />
              </RequireAuth>
            }
          />
          <Route path="/user/:id" element={<ArtistProfile />} />
          <Route path="/user/:id/tourdates" element={<TourDates />} />
          <Route
            path="/my-tour-dates"
            element={
              <RequireAuth>
                <ArtistTourDates />
              </RequireAuth>
            }
          />
          <Route
            path="/requests"
            element={
              <RequireAuth>
                <BookingRequestOverview />
              </RequireAuth>
            }
          />
          <Route path="/user/:uid/merch" element={<ArtistMerch />} />
          <Route path="/profile/:uid/merch" element={<MyMerch />} />
          <Route path="/merch/:uid/:id" element={<MerchDetail />} />
          <Route path="/upload-merch" element={<UploadMerch />} />
          <Route path="/explore" element={<Explore />} />
          <Route path="/genre/:genreName" element={<GenreView />} />
          <Route
            path="/charts/:type/:week"
            element={
              <RequireAuth>
                <SingleChartsView />
              </RequireAuth>
            }
          />
          <Route path="/concert/:id" element={<ConcertDetail />} />
          <Route
            path="/credits"
            element={
              <RequireAuth>
                <CreditsPage />
              </RequireAuth>
            }
          />
          {kCommunityRoutes.map(({ path, view }) => (
            <Route key={path} path={path} element={<RequireAuth>{view}</RequireAuth>} />
          ))}
          {kPartyRoutes.map(({ path, view }) => (
            <Route key={path} path={path} element={<RequireAuth>{view}</RequireAuth>} />
          ))}
          {kInnerCircleRoutes.map(({ path, view }) => (
            <Route key={path} path={path} element={view} />
          ))}
        </Route>
      </Routes>
    </Suspense>
  );
}
