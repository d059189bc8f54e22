import { lazy, Suspense } from "react";
import { Route, Routes } from "react-router-dom";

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
        </Route>
      </Routes>
    </Suspense>
  );
}
