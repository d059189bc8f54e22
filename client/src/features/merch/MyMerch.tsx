import { useAuth } from "../../context/AuthContext";

import { MerchOverview } from "./MerchOverview";

/** The signed-in user's own merch store; the route's uid is not used. */
export default function MyMerch() {
  const { user } = useAuth();
  if (!user) return <p className="merch-loading">Lade Benutzerdaten...</p>;
  return <MerchOverview owner={{ uid: user.uid, artistName: "" }} isOwner />;
}
