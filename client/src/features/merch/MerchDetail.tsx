import { useLocation, useNavigate, useParams } from "react-router-dom";

import { askUser, reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { type MerchRecord, merchRecordOf } from "../../records/merch";
import { deleteMerch, readMerchItem } from "../../services/merch";
import { openExternal } from "../../utils/openExternal";
import { toWebAddress } from "../../utils/webAddress";

import "./Merch.css";

async function loadItem(uid: string, id: string): Promise<MerchRecord | null> {
  try {
    return await readMerchItem(uid, id);
  } catch (error) {
    console.error("❌ Fehler beim Laden des Merch-Artikels:", error);
    return null;
  }
}

/** The item the store handed over with the navigation, read like a stored record. */
function handedItem(state: unknown, id: string): MerchRecord | null {
  if (typeof state !== "object" || state === null || !("item" in state)) return null;
  const { item } = state;
  return typeof item === "object" && item !== null ? merchRecordOf(id, { ...item }) : null;
}

/** One merch item: visitors follow its order link, the owner may delete it. */
export default function MerchDetail() {
  const { uid = "", id = "" } = useParams();
  const navigate = useNavigate();
  const viewer = useAuth().user?.uid ?? null;
  const handed = handedItem(useLocation().state, id);
  // The stored item wins over the handed one, which may be older (its view count above all).
  const [stored] = useLoad(`${uid}/${id}`, () => loadItem(uid, id));
  const item = stored === undefined ? null : (stored ?? handed);

  if (!item) return <p className="merch-loading">Loading Merch Data...</p>;
  const isOwner = viewer !== null && viewer === (item.uid || uid);

  function buy(orderLink: string) {
    // Records written outside this client may hold any kind of link.
    const address = toWebAddress(orderLink);
    if (address.ok) void openExternal(address.url);
    else reportFailure(`❌ ${address.reason}`);
  }

  async function remove() {
    if (!askUser("Do you really want to delete this item?")) return;
    try {
      await deleteMerch(uid, id);
      navigate(-1);
    } catch (error) {
      console.error("❌ Fehler beim Löschen des Merch-Artikels:", error);
    }
  }

  return (
    <div className="merch merch-detail">
      <button type="button" className="merch-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <div className="merch-detail-body">
        <div className="merch-detail-picture">
          <img src={item.imageURL} alt="" />
          <span className="merch-badge">LIMITED DROP</span>
        </div>
        <div className="merch-detail-text">
          <h1>{item.title.toUpperCase()}</h1>
          {item.price !== "" && <p className="merch-price">{`${item.price} €`}</p>}
          <p className="merch-description">{item.description}</p>
          <p className="merch-views">{`👀 ${item.merchClicks} views`}</p>
          {isOwner ? (
            <button type="button" className="merch-delete" onClick={() => void remove()}>
              DELETE DROP
            </button>
          ) : (
            <button type="button" className="merch-buy" onClick={() => buy(item.orderLink)}>
              BUY NOW
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
