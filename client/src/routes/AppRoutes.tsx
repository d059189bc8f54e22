import { lazy, Suspense } from "react";
import { Route, Routes } from "react-router-dom";

import { AuthenticatedLayout } from "../layout/AuthenticatedLayout";
import { HomeRedirect, RequireAuth } from "./guards";

// Each view is its own chunk, so the first load carries only the shell.
const Login = lazy(() => import("../pages/Login"));
const Register = lazy(() => import("../pages/Register"));
const Feed = lazy(() => import("../pages/Feed"));
const WelcomeArtist = lazy(() => import("../pages/WelcomeArtist"));
const Dashboard = lazy(() => import("../pages/Dashboard"));
const TopSongs = lazy(() => import("../pages/TopSongs"));
const Song = lazy(() => import("../pages/Song"));
const SingleAlbum = lazy(() => import("../pages/SingleAlbum"));
const UploadWrapper = lazy(() => import("../pages/upload/UploadWrapper"));
const UploadNextSongWrapper = lazy(() => import("../pages/upload/UploadNextSongWrapper"));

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
