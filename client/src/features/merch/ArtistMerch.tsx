import { useParams } from "react-router-dom";

import { useLoad } from "../../hooks/useLoad";
import { readUser } from "../../services/users";

import { MerchOverview, type MerchOwner } from "./MerchOverview";

async function loadOwner(uid: string): Promise<MerchOwner | null> {
  try {
    const user = await readUser(uid);
    return user && { uid, artistName: user.artistName };
  } catch (error) {
    console.error("❌ Fehler beim Laden des Benutzers:", error);
    return null;
  }
}

/** A user's merch store as a visitor sees it. */
export default function ArtistMerch() {
  const { uid = "" } = useParams();
  const [owner] = useLoad(uid, () => loadOwner(uid));
  if (!owner) return <p className="merch-loading">Lade...</p>;
  return <MerchOverview owner={owner} isOwner={false} />;
}
