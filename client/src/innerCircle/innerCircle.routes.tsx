import { lazy, type ReactNode } from "react";

import { InnerCircleGuard } from "./InnerCircleGuard";

// Each view is its own chunk; the guard stays in the shell, so it decides before any loads.
const InnerCirclePage = lazy(() => import("./pages/InnerCirclePage"));
const DropUploadPage = lazy(() => import("./pages/DropUploadPage"));
const DropDetailPage = lazy(() => import("./pages/DropDetailPage"));
const VoteCreatePage = lazy(() => import("./pages/VoteCreatePage"));
const VoteHistoryPage = lazy(() => import("./pages/VoteHistoryPage"));
const StudioDiaryFeedPage = lazy(() => import("./pages/StudioDiaryFeedPage"));
const StudioDiaryUploadPage = lazy(() => import("./pages/StudioDiaryUploadPage"));

function guarded(view: ReactNode): ReactNode {
  return <InnerCircleGuard>{view}</InnerCircleGuard>;
}

/** The Inner Circle's routes, each behind the guard; the signed-in frame holds them. */
export const kInnerCircleRoutes: readonly { path: string; view: ReactNode }[] = [
  { path: "/inner-circle/:artistId", view: guarded(<InnerCirclePage />) },
  { path: "/inner-circle/:artistId/drops/upload", view: guarded(<DropUploadPage />) },
  { path: "/inner-circle/:artistId/drops/:dropId", view: guarded(<DropDetailPage />) },
  { path: "/inner-circle/:artistId/votes/create", view: guarded(<VoteCreatePage />) },
  { path: "/inner-circle/:artistId/votes/history", view: guarded(<VoteHistoryPage />) },
  { path: "/inner-circle/:artistId/diary", view: guarded(<StudioDiaryFeedPage />) },
  { path: "/inner-circle/:artistId/diary/upload", view: guarded(<StudioDiaryUploadPage />) },
];
