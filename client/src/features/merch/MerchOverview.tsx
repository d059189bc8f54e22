import { useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { inCategory, kAllMerch, kMerchCategories, type MerchRecord } from "../../records/merch";
import { countMerchView, readMerch } from "../../services/merch";
import { UploadButton } from "../upload/UploadButton";

import "./Merch.css";

export interface MerchOwner {
  uid: string;
  artistName: string;
}

interface Props {
  owner: MerchOwner;
  isOwner: boolean;
}

/** An artist's merch store: items by category, newest first; an opening by others counts. */
export function MerchOverview({ owner, isOwner }: Props) {
  const navigate = useNavigate();
  const viewer = useAuth().user?.uid ?? null;
  const [category, setCategory] = useState<string>(kAllMerch);
  const [items, setItems] = useState<MerchRecord[] | null>(null);

  useEffect(() => {
    let current = true;
    readMerch(owner.uid).then(
      (read) => {
        if (current) setItems(inCategory(read, category));
      },
      // The grid keeps what it showed.
      (error: unknown) => console.error("❌ Fehler beim Laden der Merch-Artikel:", error),
    );
    return () => {
      current = false;
    };
  }, [owner.uid, category]);

  async function open(item: MerchRecord) {
    const itemOwner = item.uid || owner.uid;
    if (itemOwner !== viewer) {
      // A view that fails to count must not keep the visitor from the item.
      try {
        await countMerchView(itemOwner, item.id);
      } catch (error) {
        console.error("❌ Fehler beim Zählen des Merch-Aufrufs:", error);
      }
    }
    navigate(`/merch/${itemOwner}/${item.id}`, { state: { item } });
  }

  return (
    <div className="merch">
      <button type="button" className="merch-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <div className="merch-head">
        <h1>{isOwner ? "YOUR STORE" : `${owner.artistName || "ARTIST"} STORE`}</h1>
        {isOwner && <UploadButton route="/upload-merch" />}
      </div>
      <div className="merch-categories">
        {kMerchCategories.map((name) => (
          <button
            key={name}
            type="button"
            aria-pressed={name === category}
            onClick={() => setCategory(name)}
          >
            {name}
          </button>
        ))}
      </div>
      {items?.length === 0 && <p className="merch-empty">NO ITEMS IN THIS CATEGORY</p>}
      {items !== null && items.length > 0 && (
        <ul className="merch-grid">
          {items.map((item) => (
            <li key={item.id}>
              <button type="button" className="merch-card" onClick={() => void open(item)}>
                <img src={item.imageURL} alt="" />
                <strong>{item.title}</strong>
                {item.price !== "" && <span>{`${item.price}€`}</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
